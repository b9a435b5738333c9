#include "server/events/TaskText.h"

#include "util/TextReaders.h"

#include <QRegularExpression>

QString TaskText::ConvertTokensToSql(const QString &text)
{
    QString result = QString(text).replace(QLatin1Char('\''), QLatin1String("''"));
    result = QLatin1Char('\'') + result + QLatin1Char('\'');
    static const QRegularExpression token(QStringLiteral("<[a-zA-Z0-9_]+>"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList matches;
    for (auto it = token.globalMatch(result); it.hasNext();)
        matches << it.next().captured(0);
    for (const QString &match : matches) {
        const QString name = match.mid(1, match.size() - 2);
        result.replace(match, QStringLiteral("' + ISNULL(CONVERT(VARCHAR(MAX),%1),'') + ' ").arg(name));
    }
    return result;
}

QString TaskText::removeCrLf(const QString &text)
{
    return QString(text).remove(QStringLiteral("\r\n"));
}

QString TaskText::posExpression(const QString &messageText, const QString &recipientText)
{
    return removeCrLf(ConvertTokensToSql(TextReaders::trimBlanks(messageText)) + QStringLiteral(" as SMSTEXT, ")
                      + ConvertTokensToSql(TextReaders::trimBlanks(recipientText)) + QStringLiteral(" as Recipients"));
}

QString TaskText::toStored(const QString &shown)
{
    return QString(shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString TaskText::toShown(const QString &stored)
{
    return QString(stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
