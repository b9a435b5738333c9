#pragma once

#include "platform/db/DbConnection.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

// A long-lived database connection that comes back after the server
// restarts or drops the session (wait_timeout), without a storm of tries:
//
//   ReconnectingConnection db([&](const QString &line) { log.write(line); });
//   if (!db.open(connectionString))        // the first open, reported by the caller
//       return fail(db.lastError());
//   DbCommand poll(db.connection(), sql);  // commands live on db.connection()
//   ...
//   // once per pass, poll or call:
//   if (!db.ensureOpen())                  // lost: one try to open it again
//       return;                            // still down: one line logged, try next pass
//   if (!poll.execute(values)) {
//       if (db.checkLost(poll.lastError())) // lost: one line logged, closed
//           return;                        // end the pass; its rows are due again
//       ...                                // the statement failed on a live connection
//   }
//
// A failed call is told apart from a lost connection as the connection
// workers do it: a closed connection, or one whose check query ("SELECT 1")
// fails too, is lost. A lost connection is closed at once (a transaction in
// flight is dropped by the server, so nothing of it is taken as done) and
// opened again by the next ensureOpen(); the commands that were prepared on
// it are then prepared again. Each lost connection, each failed try and the
// connection's return write one line through the log function.
//
// Same thread rule as DbConnection: use it on the thread that opened it.
class ReconnectingConnection
{
public:
    using LogLine = std::function<void(const QString &line)>;

    explicit ReconnectingConnection(LogLine log = {});
    ~ReconnectingConnection();
    ReconnectingConnection(const ReconnectingConnection &) = delete;
    ReconnectingConnection &operator=(const ReconnectingConnection &) = delete;

    // The first open, as DbConnection::open; the string and credentials are
    // kept for every reopen. Logs nothing: a failed first open is the
    // caller's to report (lastError()).
    bool open(const QString &connectionString, const QString &user = QString(),
              const QString &password = QString());
    // Closes for good: no reopen until the next open().
    void close();

    DbConnection &connection() { return m_connection; }
    const DbConnection &connection() const { return m_connection; }
    bool isOpen() const { return m_connection.isOpen(); }
    // Lost and not yet opened again.
    bool isLost() const { return m_lost; }
    QString lastError() const { return m_lastError; }

    // Call once at the start of each pass, poll or call. True when the
    // connection is open for it. A lost connection gets one try to open
    // again. probeIdleSeconds >= 0: an open connection whose last
    // ensureOpen() is longer ago than that is first checked with the check
    // query, so a session the server dropped while idle is opened again
    // within this call (0: always checked).
    bool ensureOpen(int probeIdleSeconds = -1);

    // After a failed statement, commit or query on connection(), with its
    // error text: true when the connection is lost (then it is logged and
    // closed), false when the call failed on a live connection.
    bool checkLost(const QString &error);

    // The check query of a dialect: "SELECT 1", Oracle "SELECT 1 FROM DUAL".
    static QString checkQuery(DBType::Dialect dialect);

    // The lines written through the log function.
    static QString lostLine(const QString &error);
    static QString reopenFailedLine(const QString &error);
    static QString backLine();

private:
    bool alive();
    void lose(const QString &error);
    void log(const QString &line) const;

    DbConnection m_connection;
    LogLine m_log;
    QString m_connectionString;
    QString m_user;
    QString m_password;
    QString m_lastError;
    QElapsedTimer m_sinceUse;
    bool m_opened = false; // open() succeeded and close() was not called since
    bool m_lost = false;
};
