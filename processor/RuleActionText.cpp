#include "processor/RuleActionText.h"

#include "util/TextReaders.h"

#include <QRegularExpression>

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
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]{1,20}$"));
    return number.match(TextReaders::trimBlanks(entry)).hasMatch();
}

} // namespace QOVAMessageProcessor
