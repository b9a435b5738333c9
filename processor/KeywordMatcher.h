#pragma once

#include <QString>

namespace QOVAMessageProcessor {

// Which keyword processor a received text belongs to.
class KeywordMatcher
{
public:
    // The command of every text, the empty one included.
    static constexpr auto CatchAll = "#5052717434#";

    // True when the command matches the text: the catch-all (its first 12
    // characters, exact case) always; otherwise the upper-cased first word
    // (up to the first blank, or the whole text) equals the command exactly.
    static bool MatchServiceCommand(const QString &text, const QString &command);

    // Whether the connection is in a keyword processor's connection list
    // (ids joined by ","), compared as whole ids: 1 is not in "12".
    static bool connectionListContains(const QString &list, qint32 accountId);
};

} // namespace QOVAMessageProcessor
