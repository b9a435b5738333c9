#pragma once

#include <QString>

namespace QOVAMessageProcessor {

// The texts the rule actions write, free of any database.
class RuleActionText
{
public:
    // The widest alert text a queue row takes.
    static constexpr int MaxAlertText = 1000;

    // The reply as queued: every ";" removed, nothing trimmed.
    static QString replyText(const QString &replyCell);
    // The alert as queued: ";" removed, then "@@SMS@@" replaced by the
    // received text, then "@@SENDER@@" by the sender (exact case).
    static QString alertText(const QString &alertCell, const QString &shortMessage, const QString &sender);
    // An alert recipient: trimmed, an optional "+" and 1 to 20 digits.
    static bool isAlertNumber(const QString &entry);
};

} // namespace QOVAMessageProcessor
