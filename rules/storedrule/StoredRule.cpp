#include "rules/storedrule/StoredRule.h"

#include "util/TextReaders.h"

#include <QRegularExpression>

using StoredRuleFormat::Section;

namespace {

// The reader trims the blank (U+0020) only.
using TextReaders::trimBlanks;

const QStringList &sectionTags()
{
    static const QStringList tags = {
        QStringLiteral("PEOPLE"), QStringLiteral("ACCOUNT"), QStringLiteral("WORD"),
        QStringLiteral("DATETIME"), QStringLiteral("IGNOREIFSERVICE"), QStringLiteral("ALLMESSAGES"),
        QStringLiteral("DIST"), QStringLiteral("REPLY"), QStringLiteral("ALERT"),
        QStringLiteral("DELETE"), QStringLiteral("IGNOREFURTHERRULES"),
    };
    return tags;
}

const QStringList &modifierTags()
{
    static const QStringList tags = {
        QStringLiteral("<CON>"), QStringLiteral("<NOT>"), QStringLiteral("<ANY>"),
        QStringLiteral("<ALL>"), QStringLiteral("<ASCOMMAND>"),
    };
    return tags;
}

QString dropTrailingSemicolon(const QString &text)
{
    return text.endsWith(u';') ? text.left(text.size() - 1) : text;
}

bool fail(QString *error, const QString &field, const QString &reason)
{
    if (error)
        *error = field + QStringLiteral(": ") + reason;
    return false;
}

} // namespace

bool StoredRuleFormat::holdsTag(const QString &value)
{
    for (const QString &tag : sectionTags()) {
        if (value.contains(u'<' + tag + u'>') || value.contains(QStringLiteral("</") + tag + u'>'))
            return true;
    }
    for (const QString &tag : modifierTags()) {
        if (value.contains(tag))
            return true;
    }
    return false;
}

namespace {

using StoredRuleFormat::holdsTag;

bool checkValue(const QString &field, const QString &value, QString *error)
{
    if (value.contains(u';'))
        return fail(error, field, QStringLiteral("\";\" cannot be stored in \"%1\"").arg(value));
    if (holdsTag(value))
        return fail(error, field, QStringLiteral("a tag of the rule format cannot be stored in \"%1\"").arg(value));
    return true;
}

bool checkEntry(const QString &field, const QString &entry, QString *error)
{
    if (trimBlanks(entry).isEmpty())
        return fail(error, field, QStringLiteral("an entry is empty or only blanks"));
    return checkValue(field, entry, error);
}

// A sender entry is text (alphanumeric senders such as "INFO" arrive over
// SMPP); no angle bracket at all, so no tag can be formed or cut.
bool checkSenderEntry(const QString &field, const QString &entry, QString *error)
{
    if (!checkEntry(field, entry, error))
        return false;
    if (entry.contains(u'<') || entry.contains(u'>'))
        return fail(error, field, QStringLiteral("\"<\" or \">\" cannot be stored in \"%1\"").arg(entry));
    return true;
}

bool isId(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

bool checkId(const QString &field, const QString &id, QString *error)
{
    if (!isId(id))
        return fail(error, field, QStringLiteral("\"%1\" is not a number").arg(id));
    return true;
}

bool checkText(const QString &field, const QString &text, QString *error)
{
    if (text.isEmpty())
        return fail(error, field, QStringLiteral("the text is empty"));
    if (text.startsWith(u' ') || text.endsWith(u' '))
        return fail(error, field, QStringLiteral("leading or trailing blanks cannot be stored"));
    return checkValue(field, text, error);
}

enum class Entries { Senders, Ids, Words };

bool writeCondition(QString &out, const QString &tag, const QString &field,
                    const std::optional<StoredRule::Condition> &condition, Entries kind, QString *error)
{
    if (!condition)
        return true;
    if (condition->asCommand && tag != QLatin1String("WORD"))
        return fail(error, field, QStringLiteral("only words can be commands"));
    QString content = condition->negated ? QStringLiteral("<NOT>") : QStringLiteral("<CON>");
    content += condition->anyOf ? QStringLiteral("<ANY>") : QStringLiteral("<ALL>");
    if (condition->asCommand)
        content += QStringLiteral("<ASCOMMAND>");
    for (const QString &entry : condition->entries) {
        const bool accepted = kind == Entries::Senders ? checkSenderEntry(field, entry, error)
                                                       : checkEntry(field, entry, error)
                                                             && (kind != Entries::Ids || checkId(field, entry, error));
        if (!accepted)
            return false;
        content += entry + u';';
    }
    out += u'<' + tag + u'>' + content + QStringLiteral("</") + tag + u'>';
    return true;
}

void writeFlag(QString &out, const QString &tag, const std::optional<bool> &flag)
{
    if (flag)
        out += u'<' + tag + u'>' + (*flag ? QStringLiteral("YES") : QStringLiteral("NO")) + QStringLiteral("</") + tag + u'>';
}

QStringList listEntries(const QString &list)
{
    QStringList entries;
    for (const QString &entry : list.split(u';')) {
        if (!trimBlanks(entry).isEmpty())
            entries << entry;
    }
    return entries;
}

bool broken(QString *error, const QString &tag, const QString &reason)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(tag, reason);
    return false;
}

// The section, with *error naming its tag when it is broken.
Section section(const QString &x, const QString &tag, QString &content, QString *error)
{
    const Section found = StoredRuleFormat::readSection(x, tag, content);
    if (found == Section::Broken)
        broken(error, tag, QStringLiteral("closing tag missing or before the opening tag"));
    return found;
}

} // namespace

namespace StoredRuleFormat {

Section readSection(const QString &x, const QString &tag, QString &content)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype openAt = x.indexOf(open);
    if (openAt < 0)
        return Section::Absent;
    const qsizetype start = openAt + open.size();
    const qsizetype end = x.indexOf(QStringLiteral("</") + tag + u'>');
    if (end < 0 || end < start)
        return Section::Broken;
    content = x.mid(start, end - start);
    return Section::Present;
}

bool isAlertNumber(const QString &entry)
{
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{1,20}$"));
    return number.match(trimBlanks(entry)).hasMatch();
}

} // namespace StoredRuleFormat

std::optional<QString> writeQueryParam(const StoredRule &rule, QString *error)
{
    QString out;
    if (rule.allMessages)
        out += QStringLiteral("<ALLMESSAGES>YES</ALLMESSAGES>");
    if (!writeCondition(out, QStringLiteral("PEOPLE"), QStringLiteral("People"), rule.people, Entries::Senders, error)
        || !writeCondition(out, QStringLiteral("ACCOUNT"), QStringLiteral("Accounts"), rule.accounts, Entries::Ids, error)
        || !writeCondition(out, QStringLiteral("WORD"), QStringLiteral("Words"), rule.words, Entries::Words, error))
        return std::nullopt;
    if (rule.dateWindow) {
        const auto &window = *rule.dateWindow;
        if (!window.start.isValid() || !window.end.isValid()) {
            fail(error, QStringLiteral("Date window"), QStringLiteral("the start or the end is not a date and time"));
            return std::nullopt;
        }
        const QString format = QString::fromLatin1(StoredRuleFormat::DateTimeFormat);
        out += QStringLiteral("<DATETIME>") + window.start.toString(format) + u',' + window.end.toString(format)
               + QStringLiteral("</DATETIME>");
    }
    writeFlag(out, QStringLiteral("IGNOREIFSERVICE"), rule.ignoreIfService);
    if (out.size() > StoredRuleFormat::MaxQueryParam) {
        fail(error, QStringLiteral("QueryParam"),
             QStringLiteral("%1 characters, more than %2").arg(out.size()).arg(StoredRuleFormat::MaxQueryParam));
        return std::nullopt;
    }
    return out;
}

std::optional<QString> writeActionParam(const StoredRule &rule, QString *error)
{
    QString out;
    if (rule.distUsers) {
        const QString field = QStringLiteral("Distribution");
        if (rule.distUsers->isEmpty()) {
            fail(error, field, QStringLiteral("no user"));
            return std::nullopt;
        }
        QString content;
        for (const QString &id : *rule.distUsers) {
            if (!checkId(field, id, error))
                return std::nullopt;
            content += id + u';';
        }
        out += QStringLiteral("<DIST>") + content + QStringLiteral("</DIST>");
    }
    if (rule.reply) {
        if (!checkText(QStringLiteral("Reply text"), rule.reply->text, error)
            || !checkId(QStringLiteral("Reply connection"), rule.reply->accountId, error))
            return std::nullopt;
        out += QStringLiteral("<REPLY>") + rule.reply->text + u';' + rule.reply->accountId + QStringLiteral("</REPLY>");
    }
    if (rule.alert) {
        const QString field = QStringLiteral("Alert numbers");
        if (!checkText(QStringLiteral("Alert text"), rule.alert->text, error)
            || !checkId(QStringLiteral("Alert connection"), rule.alert->accountId, error))
            return std::nullopt;
        QString content = rule.alert->text + u';' + rule.alert->accountId + u';';
        for (const QString &number : rule.alert->numbers) {
            if (!checkEntry(field, number, error))
                return std::nullopt;
            if (!StoredRuleFormat::isAlertNumber(number)) {
                fail(error, field, QStringLiteral("\"%1\" is not a number").arg(number));
                return std::nullopt;
            }
            content += number + u';';
        }
        out += QStringLiteral("<ALERT>") + content + QStringLiteral("</ALERT>");
    }
    writeFlag(out, QStringLiteral("DELETE"), rule.deleteMessage);
    writeFlag(out, QStringLiteral("IGNOREFURTHERRULES"), rule.ignoreFurtherRules);
    if (out.size() > StoredRuleFormat::MaxActionParam) {
        fail(error, QStringLiteral("ActionParam"),
             QStringLiteral("%1 characters, more than %2").arg(out.size()).arg(StoredRuleFormat::MaxActionParam));
        return std::nullopt;
    }
    return out;
}

std::optional<StoredRule> readStoredRule(const QString &queryParam, const QString &actionParam, QString *error)
{
    StoredRule rule;
    rule.allMessages = queryParam.contains(QStringLiteral("<ALLMESSAGES>"));

    struct ConditionSection {
        const char *tag;
        std::optional<StoredRule::Condition> StoredRule::*member;
        bool words;
    };
    const ConditionSection conditions[] = {
        {"PEOPLE", &StoredRule::people, false},
        {"ACCOUNT", &StoredRule::accounts, false},
        {"WORD", &StoredRule::words, true},
    };
    QString content;
    for (const auto &condition : conditions) {
        const Section found = section(queryParam, QString::fromLatin1(condition.tag), content, error);
        if (found == Section::Broken)
            return std::nullopt;
        if (found == Section::Absent)
            continue;
        const QString cell = dropTrailingSemicolon(content);
        if (trimBlanks(cell).isEmpty())
            continue;
        StoredRule::Condition parsed;
        parsed.negated = cell.contains(QStringLiteral("<NOT>"));
        parsed.anyOf = cell.contains(QStringLiteral("<ANY>"));
        parsed.asCommand = condition.words && cell.contains(QStringLiteral("<ASCOMMAND>"));
        parsed.entries = listEntries(cell.mid(parsed.asCommand ? 21 : 10));
        rule.*condition.member = parsed;
    }

    Section found = section(queryParam, QStringLiteral("DATETIME"), content, error);
    if (found == Section::Broken)
        return std::nullopt;
    if (found == Section::Present) {
        const QString cell = dropTrailingSemicolon(content);
        if (!trimBlanks(cell).isEmpty()) {
            const qsizetype comma = cell.indexOf(u',');
            const QString format = QString::fromLatin1(StoredRuleFormat::DateTimeFormat);
            StoredRule::DateWindow window;
            if (comma >= 0) {
                window.start = QDateTime::fromString(cell.left(comma), format);
                window.end = QDateTime::fromString(cell.mid(comma + 1), format);
            }
            if (!window.start.isValid() || !window.end.isValid()) {
                broken(error, QStringLiteral("DATETIME"), QStringLiteral("not two date-times joined by \",\""));
                return std::nullopt;
            }
            rule.dateWindow = window;
        }
    }

    struct FlagSection {
        const char *tag;
        const QString *text;
        std::optional<bool> StoredRule::*member;
        bool upperCased; // compared upper-cased, else in exact case
        bool trimmedFirst;
    };
    const FlagSection flags[] = {
        {"IGNOREIFSERVICE", &queryParam, &StoredRule::ignoreIfService, false, false},
        {"DELETE", &actionParam, &StoredRule::deleteMessage, true, true},
        {"IGNOREFURTHERRULES", &actionParam, &StoredRule::ignoreFurtherRules, true, true},
    };
    for (const auto &flag : flags) {
        found = section(*flag.text, QString::fromLatin1(flag.tag), content, error);
        if (found == Section::Broken)
            return std::nullopt;
        if (found == Section::Absent)
            continue;
        QString cell = flag.trimmedFirst ? dropTrailingSemicolon(trimBlanks(content)) : dropTrailingSemicolon(content);
        cell = trimBlanks(cell);
        rule.*flag.member = (flag.upperCased ? cell.toUpper() : cell) == QLatin1String("YES");
    }

    found = section(actionParam, QStringLiteral("DIST"), content, error);
    if (found == Section::Broken)
        return std::nullopt;
    if (found == Section::Present) {
        const QString cell = dropTrailingSemicolon(content);
        if (!cell.isEmpty())
            rule.distUsers = listEntries(cell);
    }

    found = section(actionParam, QStringLiteral("REPLY"), content, error);
    if (found == Section::Broken)
        return std::nullopt;
    if (found == Section::Present) {
        const QString p = trimBlanks(content);
        const qsizetype semicolon = p.indexOf(u';');
        if (semicolon < 0) {
            broken(error, QStringLiteral("REPLY"), QStringLiteral("no \";\" after the text"));
            return std::nullopt;
        }
        rule.reply = StoredRule::Reply{p.left(semicolon), dropTrailingSemicolon(p.mid(semicolon + 1))};
    }

    found = section(actionParam, QStringLiteral("ALERT"), content, error);
    if (found == Section::Broken)
        return std::nullopt;
    if (found == Section::Present) {
        const QString p = trimBlanks(content);
        const qsizetype first = p.indexOf(u';');
        const QString rest = first < 0 ? QString() : p.mid(first + 1);
        const qsizetype second = first < 0 ? -1 : rest.indexOf(u';');
        if (second < 0) {
            broken(error, QStringLiteral("ALERT"), QStringLiteral("fewer than two \";\""));
            return std::nullopt;
        }
        StoredRule::Alert alert;
        alert.text = p.left(first);
        alert.accountId = dropTrailingSemicolon(rest.left(second));
        alert.numbers = listEntries(dropTrailingSemicolon(rest.mid(second + 1)));
        rule.alert = alert;
    }
    return rule;
}
