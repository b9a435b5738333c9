#include "processor/RuleActionText.h"

#include "rules/storedrule/StoredRule.h"

namespace QOVAMessageProcessor {

QString RuleActionText::replyText(const QString &replyCell)
{
    QString text = replyCell;
    return text.remove(u';');
}

QString RuleActionText::alertText(const QString &alertCell, const QString &shortMessage, const QString &sender)
{
    QString text = alertCell;
    text.remove(u';');
    text.replace(QStringLiteral("@@SMS@@"), shortMessage);
    text.replace(QStringLiteral("@@SENDER@@"), sender);
    return text;
}

bool RuleActionText::isAlertNumber(const QString &entry)
{
    return StoredRuleFormat::isAlertNumber(entry);
}

} // namespace QOVAMessageProcessor
