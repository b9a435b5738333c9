#include "modem/MessageList.h"

#include "modem/ModemTrap.h"

#include <QRegularExpression>
#include <QStringList>

QList<MessageList::Entry> MessageList::parse(const QString &reply)
{
    static const QRegularExpression header(
        QStringLiteral("^\\+CMGL:\\s*(\\d{1,9})\\s*,\\s*(\\d{1,9})\\s*,.*,\\s*(\\d{1,9})\\s*$"));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QList<Entry> entries;
    ModemTrap::run("ParseMessageList", 0, [&] {
        const QStringList lines = reply.split(lineBreak);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            if (!line.startsWith(QLatin1String("+CMGL:")))
                continue;
            const QRegularExpressionMatch match = header.match(line);
            const QString pdu = i + 1 < lines.size() ? QString(lines.at(i + 1)).remove(QChar(u'\0')).trimmed()
                                                     : QString();
            if (!match.hasMatch() || pdu.isEmpty() || pdu.startsWith(QLatin1String("+CMGL:"))
                || pdu == QLatin1String("OK")) {
                // One bad entry must not hide the others.
                ModemTrap::report("ParseMessageList",
                                  {5, QStringLiteral("Malformed list entry skipped: ") + line, 0, {}});
                continue;
            }
            ++i;
            const int status = match.captured(2).toInt();
            if (status == 0 || status == 1)
                entries.append({match.captured(1).toInt(), status, pdu});
        }
        return 0;
    });
    return entries;
}
