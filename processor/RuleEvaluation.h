#pragma once

#include "processor/CMessage.h"
#include "processor/RuleTable.h"

#include <QString>
#include <QStringList>

namespace QOVAMessageProcessor {

// The test of one rule against one received message, free of any database:
// the conditions in their fixed order, combined by "and".
class RuleEvaluation
{
public:
    enum Result { Failed = -1, NoMatch = 0, Match = 1 };

    // commands: the COMMAND values of the live keyword processors, null when
    // they were not loaded (then a rule with the keyword-command exclusion
    // cannot be tested). Failed carries the reason in *error.
    static Result CheckRule(const RuleTable::Row &rule, const QOVAMessageProcessor::CMessage &message,
                            const QStringList *commands, QString *error = nullptr);

    // The characters before the first blank (U+0020); the whole text without
    // one. Tabs and line breaks do not end a word.
    static QString firstWord(const QString &text);

    // One condition list: the entries after the modifiers, split at ";",
    // entries that are only blanks left out, the others unchanged.
    static QStringList listEntries(const QString &cell, qsizetype from);

    static bool peopleMatches(const QString &cell, const QString &sender);
    static bool wordsMatch(const QString &cell, const QString &text);
    // A connection entry names the connection when, trimmed, it reads as a
    // whole number equal to its id; "12" names neither 1 nor 2.
    static bool accountsMatch(const QString &cell, qint32 accountId);
    // Match or NoMatch; Failed for a window without ",".
    static Result dateWindowMatches(const QString &cell, const QDate &date, const QString &time,
                                    QString *error = nullptr);
};

} // namespace QOVAMessageProcessor
