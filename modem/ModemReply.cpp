#include "modem/ModemReply.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s.at(b) == u' ' || s.at(b) == u'\t'))
        ++b;
    while (e > b && (s.at(e - 1) == u' ' || s.at(e - 1) == u'\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace

ModemReply::Final ModemReply::finalResult(const QString &reply)
{
    static const QRegularExpression errorLine(QStringLiteral("^\\+CM[SE] ERROR: *\\S.*$"));
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = start;
        while (end < reply.size() && reply.at(end) != u'\r' && reply.at(end) != u'\n')
            ++end;
        if (end == reply.size())
            break; // an unfinished line may still grow
        const QString line = trimBlanks(reply.mid(start, end - start));
        if (line == QLatin1String("OK"))
            return Final::Ok;
        if (line == QLatin1String("ERROR") || errorLine.match(line).hasMatch())
            return Final::Error;
        start = end + 1;
    }
    return Final::None;
}

QString ModemReply::informationText(const QString &reply, const QString &command, bool stripCpms)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    QStringList kept;
    for (const QString &raw : reply.split(lineBreak)) {
        QString line = trimBlanks(raw);
        if (line.isEmpty() || line == command || line == QLatin1String("OK"))
            continue;
        if (stripCpms && line.startsWith(QLatin1String("+CPMS:")))
            line = trimBlanks(line.mid(6));
        kept.append(line);
    }
    return trimBlanks(kept.join(QString()));
}
