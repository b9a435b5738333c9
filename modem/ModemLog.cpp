#include "modem/ModemLog.h"

#include "util/ErrorBlock.h"
#include "util/RotatingLog.h"

namespace {

struct ThreadData {
    QString logFileName;
    bool errorLogging = false;
};

ThreadData &threadData()
{
    thread_local ThreadData data;
    return data;
}

} // namespace

QString ModemLog::logFileName()
{
    return threadData().logFileName;
}

void ModemLog::setLogFileName(const QString &fileName)
{
    threadData().logFileName = fileName;
}

bool ModemLog::errorLogging()
{
    return threadData().errorLogging;
}

void ModemLog::setErrorLogging(bool on)
{
    threadData().errorLogging = on;
}

void ModemLog::writeLine(const QString &logFile, const QString &message)
{
    if (logFile.trimmed().isEmpty())
        return;
    RotatingLog(logFile).write(message.trimmed().isEmpty() ? QString() : message, true);
}

void ModemLog::writeLines(const QString &logFile, const QStringList &messages)
{
    for (const QString &message : messages)
        writeLine(logFile, message);
}

void ModemLog::LogSessionError(const QString &text, const ErrorRecord &error)
{
    try {
        const QString file = logFileName();
        if (!errorLogging() || file.trimmed().isEmpty())
            return;
        writeLines(file, ErrorBlock::lines(error, text, ErrorBlock::Variant::WithoutSource));
    } catch (...) {
        // A log writer never raises.
    }
}
