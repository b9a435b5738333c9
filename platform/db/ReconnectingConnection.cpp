#include "platform/db/ReconnectingConnection.h"

#include <QtDebug>

ReconnectingConnection::ReconnectingConnection(LogLine log) : m_log(std::move(log)) {}

ReconnectingConnection::~ReconnectingConnection() = default;

QString ReconnectingConnection::checkQuery(DBType::Dialect dialect)
{
    return dialect == DBType::Dialect::Oracle ? QStringLiteral("SELECT 1 FROM DUAL") : QStringLiteral("SELECT 1");
}

QString ReconnectingConnection::lostLine(const QString &error)
{
    return QStringLiteral("The database connection was lost and is closed; it is opened again at the next try. ")
           + error;
}

QString ReconnectingConnection::reopenFailedLine(const QString &error)
{
    return QStringLiteral("The database connection could not be opened again; it is tried again at the next try. ")
           + error;
}

QString ReconnectingConnection::backLine()
{
    return QStringLiteral("The database connection is open again.");
}

void ReconnectingConnection::log(const QString &line) const
{
    if (!m_log)
        return;
    try {
        m_log(line);
    } catch (...) {
        // a log writer that fails must not end the caller's pass
    }
}

bool ReconnectingConnection::open(const QString &connectionString, const QString &user, const QString &password)
{
    m_connectionString = connectionString;
    m_user = user;
    m_password = password;
    m_lost = false;
    m_opened = m_connection.open(connectionString, user, password);
    m_lastError = m_opened ? QString() : m_connection.lastError();
    m_sinceUse.start();
    return m_opened;
}

void ReconnectingConnection::close()
{
    m_connection.close();
    m_opened = false;
    m_lost = false;
    m_password.clear();
}

bool ReconnectingConnection::alive()
{
    if (!m_connection.isOpen())
        return false;
    return m_connection.query(checkQuery(m_connection.dialect())).has_value();
}

void ReconnectingConnection::lose(const QString &error)
{
    m_lastError = error;
    m_lost = true;
    // The server has dropped whatever ran in the transaction.
    m_connection.close();
    log(lostLine(error));
}

bool ReconnectingConnection::checkLost(const QString &error)
{
    if (!m_opened)
        return false; // never opened, or closed for good: nothing to reopen
    if (m_lost)
        return true;
    if (alive())
        return false;
    lose(error);
    return true;
}

bool ReconnectingConnection::ensureOpen(int probeIdleSeconds)
{
    if (!m_opened)
        return false;
    const bool probe = probeIdleSeconds >= 0 && m_sinceUse.isValid()
                       && m_sinceUse.elapsed() >= qint64(probeIdleSeconds) * 1000;
    m_sinceUse.start();
    if (!m_lost) {
        if (!probe || alive())
            return true;
        lose(m_connection.isOpen() ? m_connection.lastError()
                                   : QStringLiteral("The database connection is not open"));
    }
    // One try per call: a server that stays down costs one line per pass.
    if (!m_connection.open(m_connectionString, m_user, m_password)) {
        m_lastError = m_connection.lastError();
        log(reopenFailedLine(m_lastError));
        return false;
    }
    QString error;
    if (!m_connection.prepareCommandsAgain(&error)) {
        m_lastError = error;
        m_connection.close();
        log(reopenFailedLine(error));
        return false;
    }
    m_lost = false;
    m_lastError.clear();
    log(backLine());
    return true;
}
