#include "server/console/DataConnection.h"

#include "common/ErrorRecord.h"
#include "platform/sink/MessageSink.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// What the operator was told of the server a connection string reaches.
std::shared_ptr<std::atomic<bool>> outageNotice(const QString &connectionString)
{
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<std::atomic<bool>>> notices;
    QMutexLocker lock(&mutex);
    std::shared_ptr<std::atomic<bool>> notice = notices.value(connectionString).lock();
    if (!notice) {
        notice = std::make_shared<std::atomic<bool>>(false);
        notices.insert(connectionString, notice);
    }
    return notice;
}

} // namespace

DataConnection::DataConnection(LogLine log)
    : m_connection(std::move(log)), m_told(std::make_shared<std::atomic<bool>>(false))
{
}

bool DataConnection::open(const QString &connectionString)
{
    m_told = outageNotice(connectionString);
    const bool opened = m_connection.open(connectionString);
    if (opened)
        *m_told = false;
    return opened;
}

void DataConnection::close()
{
    m_connection.close();
}

QString DataConnection::unreachableText(const QString &error)
{
    return QStringLiteral("The Notification Server database cannot be reached. What is shown may be out of date; "
                          "it is read again at the next refresh.")
        + QStringLiteral("\r\n\r\n") + error;
}

void DataConnection::unreachable(const QString &source)
{
    const QString error = m_connection.lastError();
    if (!m_told->exchange(true))
        MessageSink::instance().show(unreachableText(error), MessageSink::Exclamation);
    throw ErrorException(UnreachableError, error, source);
}

DbResultSet DataConnection::read(const Read &read, const QString &source)
{
    const bool lostBefore = m_connection.isLost();
    if (!m_connection.ensureOpen())
        unreachable(source);
    QString error;
    std::optional<DbResultSet> rows = read(error);
    if (!rows) {
        if (!m_connection.checkLost(error))
            throw ErrorException(StatementError, error, source);
        // Lost under this read: its one try to open again, then the read again.
        if (lostBefore || !m_connection.ensureOpen())
            unreachable(source);
        error.clear();
        rows = read(error);
        if (!rows) {
            if (m_connection.checkLost(error))
                unreachable(source);
            throw ErrorException(StatementError, error, source);
        }
    }
    *m_told = false;
    return std::move(*rows);
}
