#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"
#include "platform/db/ReconnectingConnection.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The long-lived connection a window's reads go through (the console's data
// access, the grid's counts, the report's lists), riding out a restart or an
// idle drop of the server. A read that fails because the connection is lost
// opens it once again and reads once more, so a session the server dropped
// overnight costs the operator nothing; a connection found lost before the
// read gets its one try to open again first. When the database stays out of
// reach the read throws, and the operator is told once in a box, once for
// all of the program's connections to that server (the console reads
// through more than one); a later outage, after a read went through again,
// tells again. The lost and back lines go through the log function
// (ReconnectingConnection).
//
// Reads only: a statement that changes data runs on connection() after
// ensureOpen(), and is never run a second time.
class DataConnection
{
public:
    using LogLine = ReconnectingConnection::LogLine;
    // One read on connection(); nullopt, with the error text, when it failed.
    using Read = std::function<std::optional<DbResultSet>(QString &error)>;

    static constexpr qint32 UnreachableError = -2147467259; // the provider's "cannot connect"
    static constexpr qint32 StatementError = -2147217900;   // the provider's failed statement

    explicit DataConnection(LogLine log = {});

    // The first open; a failure is the caller's to report (lastError()).
    bool open(const QString &connectionString);
    // Closed for good: reads give nothing until the next open().
    void close();
    bool isOpen() const { return m_connection.isOpen(); }
    // Opened and not closed since: open now, or lost and opened again by the next read.
    bool isInUse() const { return m_connection.isOpen() || m_connection.isLost(); }
    QString lastError() const { return m_connection.lastError(); }

    DbConnection &connection() { return m_connection.connection(); }
    // Before a statement that changes data: false when the connection is
    // lost and could not be opened again.
    bool ensureOpen() { return m_connection.ensureOpen(); }
    // After such a statement failed: true when the connection was lost.
    bool checkLost(const QString &error) { return m_connection.checkLost(error); }

    // Runs `read` under the rule above; ErrorException with `source` when the
    // database cannot be reached (UnreachableError) or the statement failed on
    // a live connection (StatementError).
    DbResultSet read(const Read &read, const QString &source);

    // The box the operator gets once per outage.
    static QString unreachableText(const QString &error);

private:
    [[noreturn]] void unreachable(const QString &source);

    ReconnectingConnection m_connection;
    // The operator knows of the outage in progress; shared by the
    // connections with one connection string.
    std::shared_ptr<std::atomic<bool>> m_told;
};
