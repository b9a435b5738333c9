#include "smpp/session/SessionLog.h"

#include "common/ProgramFolder.h"
#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/SessionErrorLog.h"
#include "util/ErrorBlock.h"

namespace {
struct ThreadLog {
    QString path;
    bool enabled = false;
};

ThreadLog &threadLog()
{
    thread_local ThreadLog log;
    return log;
}
} // namespace

QString SessionLog::path() { return threadLog().path; }
void SessionLog::setPath(const QString &path) { threadLog().path = path; }
bool SessionLog::enabled() { return threadLog().enabled; }
void SessionLog::setEnabled(bool on) { threadLog().enabled = on; }

void SessionLog::write(const QString &line)
{
    const ThreadLog &log = threadLog();
    if (!log.enabled || log.path.trimmed().isEmpty())
        return;
    CHelper::WriteLog(log.path, line);
}

void SessionLog::writeError(const QString &text, const ErrorRecord &error, const QDateTime &when)
{
    const ThreadLog &log = threadLog();
    if (!log.enabled || log.path.trimmed().isEmpty())
        return;
    const QString target = log.path;
    for (const QString &line : ErrorBlock::lines(error, text, ErrorBlock::Variant::WithoutSource, when))
        CHelper::WriteLog(target, line);
}

QString SessionLog::resolvedPath(const QString &path, const QDateTime &now)
{
    if (path.trimmed().isEmpty())
        return programFolder() + u'/' + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("log.txt");
    if (!path.contains(u'/'))
        return programFolder() + u'/' + path;
    return path;
}

void SessionLog::connectErrorSink()
{
    setSessionErrorSink([](const QString &text, const ErrorRecord &error) { writeError(text, error); });
}
