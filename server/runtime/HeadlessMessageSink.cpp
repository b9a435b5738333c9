#include "server/runtime/HeadlessMessageSink.h"

#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <cstdio>

QString HeadlessMessageSink::answerName(int result)
{
    switch (result) {
    case Ok: return QStringLiteral("OK");
    case Cancel: return QStringLiteral("Cancel");
    case Abort: return QStringLiteral("Abort");
    case Retry: return QStringLiteral("Retry");
    case Ignore: return QStringLiteral("Ignore");
    case Yes: return QStringLiteral("Yes");
    case No: return QStringLiteral("No");
    default: return QString::number(result);
    }
}

int HeadlessMessageSink::show(const QString &text, int style, const QString &title)
{
    const int result = defaultResult(style);
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = QStringLiteral(" Message box (%1, answered %2): %3").arg(title, answerName(result), flat);
    std::fprintf(stderr, "%s\n", qUtf8Printable(line.mid(1)));
    std::fflush(stderr);
    if (!RuntimeState::instance().ServerLogFile.isEmpty())
        Service::LogLine(line);
    return result;
}
