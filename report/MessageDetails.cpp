#include "report/MessageDetails.h"

MessageDetails MessageDetails::fromRow(const std::function<QString(const QString &key)> &cell, bool incoming)
{
    MessageDetails d;
    d.from = cell(QStringLiteral("MESSAGE_FROM"));
    d.to = cell(QStringLiteral("MESSAGE_TO"));
    d.account = cell(QStringLiteral("ACCOUNTNAME"));
    d.messageText = cell(QStringLiteral("MESSAGE_TEXT"));
    d.charCount = charCountCaption(d.messageText);
    d.dateTimeCaption = incoming ? QStringLiteral("Received On") : QStringLiteral("Sent On");
    d.dateTime = cell(incoming ? QStringLiteral("RECEIVEDDATETIME") : QStringLiteral("SENDDATETIME"));
    return d;
}

QString MessageDetails::charCountCaption(const QString &messageText)
{
    return u'(' + QString::number(messageText.size()) + QStringLiteral(" chars.)");
}
