#include "agents/recvworker/RecvThreadObject.h"

#include "common/SecretMask.h"
#include "util/clsUtility.h"

namespace {

// COM's unspecified-error number.
constexpr qint32 UnspecifiedError = qint32(0x80004005);

} // namespace

RecvThreadObject::RecvThreadObject(const QString &source, QObject *parent)
    : QObject(parent), m_util(std::make_unique<clsUtility>()), m_source(source), m_prefix(source + QStringLiteral(": "))
{
}

RecvThreadObject::~RecvThreadObject() = default;

void RecvThreadObject::progress(const QString &line) const
{
    if (m_verboseMode == 1)
        m_util->WriteLog(m_logFile, line.isEmpty() ? line : m_prefix + line, true, true);
}

void RecvThreadObject::notice(const QString &line) const
{
    m_util->WriteLog(m_logFile, m_prefix + line, true, true);
}

void RecvThreadObject::errorBlock(const ErrorRecord &error, const QString &text) const
{
    ErrorRecord masked = error;
    masked.description = maskSecrets(error.description);
    m_util->LogError(m_logFile, masked, text, false, true);
}

ErrorRecord RecvThreadObject::fromException(const std::exception_ptr &exception) const
{
    try {
        std::rethrow_exception(exception);
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        if (record.source.isEmpty())
            record.source = m_source;
        return record;
    } catch (const std::exception &e) {
        return ErrorRecord{UnspecifiedError, QString::fromLocal8Bit(e.what()), 0, m_source};
    } catch (...) {
        return ErrorRecord{UnspecifiedError, QStringLiteral("Unknown exception"), 0, m_source};
    }
}

QVariant RecvThreadObject::LogError(const QString &LogFile, const ErrorRecord &LastErr, const QString &str,
                                    bool ShowErrorMessage, bool RotatingLog) const
{
    m_util->LogError(LogFile, LastErr, str, ShowErrorMessage, RotatingLog);
    return QVariant();
}

qint16 RecvThreadObject::WriteLog(const QString &LogFile, const QString &Message, bool TimeStamp,
                                  bool RotatingLog) const
{
    return m_util->WriteLog(LogFile, Message, TimeStamp, RotatingLog);
}

qint16 RecvThreadObject::ShowMessage(const QString &Msg, int msgboxstyle) const
{
    return m_util->ShowMessage(Msg, msgboxstyle);
}
