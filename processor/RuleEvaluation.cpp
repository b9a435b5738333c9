#include "processor/RuleEvaluation.h"

#include "util/TextReaders.h"

#include <QRegularExpression>

#include <algorithm>

namespace QOVAMessageProcessor {



namespace {

struct Modifiers {
    bool any;
    bool negated;
    bool asCommand;
};

Modifiers modifiersOf(const QString &cell)
{
    return {cell.contains(QStringLiteral("<ANY>")), cell.contains(QStringLiteral("<NOT>")),
            cell.contains(QStringLiteral("<ASCOMMAND>"))};
}

template <class Match>
bool combine(const QStringList &entries, bool any, bool negated, Match match)
{
    bool result = any ? std::any_of(entries.begin(), entries.end(), match)
                      : std::all_of(entries.begin(), entries.end(), match);
    return negated ? !result : result;
}

} // namespace

QString RuleEvaluation::firstWord(const QString &text)
{
    const qsizetype blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

QStringList RuleEvaluation::listEntries(const QString &cell, qsizetype from)
{
    QStringList entries;
    for (const QString &entry : cell.mid(from).split(u';')) {
        if (!TextReaders::trimBlanks(entry).isEmpty())
            entries << entry;
    }
    return entries;
}

bool RuleEvaluation::peopleMatches(const QString &cell, const QString &sender)
{
    const Modifiers m = modifiersOf(cell);
    return combine(listEntries(cell, 10), m.any, m.negated, [&](const QString &entry) {
        // The shorter text inside the longer: "+" and country codes need not agree.
        return entry.size() > sender.size() ? entry.contains(sender) : sender.contains(entry);
    });
}

bool RuleEvaluation::wordsMatch(const QString &cell, const QString &text)
{
    const Modifiers m = modifiersOf(cell);
    const QString upperText = text.toUpper();
    const QStringList entries = listEntries(cell, m.asCommand ? 21 : 10);
    if (m.any && m.asCommand) {
        const QString word = firstWord(text).toUpper();
        return combine(entries, true, m.negated, [&](const QString &entry) { return entry.toUpper() == word; });
    }
    return combine(entries, m.any, m.negated,
                   [&](const QString &entry) { return upperText.contains(entry.toUpper()); });
}

bool RuleEvaluation::accountsMatch(const QString &cell, qint32 accountId)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    const Modifiers m = modifiersOf(cell);
    return combine(listEntries(cell, 10), m.any, m.negated, [&](const QString &entry) {
        const QString trimmed = TextReaders::trimBlanks(entry);
        bool ok = false;
        const qint64 id = trimmed.toLongLong(&ok);
        return ok && wholeNumber.match(trimmed).hasMatch() && id == accountId;
    });
}

RuleEvaluation::Result RuleEvaluation::dateWindowMatches(const QString &cell, const QDate &date,
                                                         const QString &time, QString *error)
{
    if (TextReaders::trimBlanks(cell).isEmpty())
        return Match;
    const qsizetype comma = cell.indexOf(u',');
    if (comma < 0) {
        if (error)
            *error = QStringLiteral("The date window \"%1\" has no \",\".").arg(cell);
        return Failed;
    }
    const QString start = cell.left(comma);
    const QString end = cell.mid(comma + 1);
    const QString d = date.toString(QStringLiteral("yyyyMMdd"));
    // Date and time of day are compared apart, as texts.
    const bool inside = d >= start.left(8) && d <= end.left(8) && time >= start.mid(9) && time <= end.mid(9);
    return inside ? Match : NoMatch;
}

RuleEvaluation::Result RuleEvaluation::CheckRule(const RuleTable::Row &rule, const CMessage &message,
                                                 const QStringList *commands, QString *error)
{
    if (TextReaders::trimBlanks(rule[RuleTable::AllMessages]) == QLatin1String("YES"))
        return Match;

    const QString word = firstWord(message.ShortMessage);

    if (TextReaders::trimBlanks(rule[RuleTable::IgnoreIfService]) == QLatin1String("YES")) {
        if (!commands) {
            if (error)
                *error = QStringLiteral("The keyword processor commands are not loaded.");
            return Failed;
        }
        // A plain comparison with the loaded commands: no search expression,
        // so an apostrophe in the word is an ordinary character.
        if (!word.isEmpty()) {
            for (const QString &command : *commands) {
                if (command.compare(word, Qt::CaseInsensitive) == 0)
                    return NoMatch;
            }
        }
    }

    const QString &people = rule[RuleTable::People];
    if (!TextReaders::trimBlanks(people).isEmpty() && !peopleMatches(people, message.Source_Number))
        return NoMatch;

    const QString &words = rule[RuleTable::Words];
    if (!TextReaders::trimBlanks(words).isEmpty() && !wordsMatch(words, message.ShortMessage))
        return NoMatch;

    const QString &accounts = rule[RuleTable::Accounts];
    if (!TextReaders::trimBlanks(accounts).isEmpty() && !accountsMatch(accounts, message.KavriAccountID))
        return NoMatch;

    return dateWindowMatches(rule[RuleTable::DateWindow], message.FinalStateDate, message.FinalStateTime, error);
}

} // namespace QOVAMessageProcessor
