#pragma once

#include "common/DBType.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbFetchOptions.h"
#include "platform/db/DbResultSet.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

class DbCommand;
class QThread;

// One database connection opened from a stored connection string (see
// ConnectionString), under a QSqlDatabase connection name of its own.
//
// Thread rule: the thread that opens a connection owns it until it is closed.
// Only that thread may use it or the commands made on it: QtSql connections
// must not cross threads. Use from another thread is a programming error: it
// asserts in debug builds and is refused (with a warning) in release builds.
//
// Closing (or destroying) the connection ends every command made on it first,
// then removes the QSqlDatabase, so no query outlives its connection. The
// commands stay valid objects that fail until they are prepared again on the
// reopened connection. Error texts never contain a password.
class DbConnection
{
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // ADO's Open(ConStr, user, password): non-empty arguments replace the
    // string's own user and password. An open connection is closed first.
    bool open(const QString &connectionString, const QString &user = QString(),
              const QString &password = QString());
    void close();
    bool isOpen() const;

    // Seconds an open may wait for the server; used by the next open.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    int connectTimeout() const { return m_connectTimeout; }
    // Seconds a MySQL connection waits for one read or write of the server;
    // used by the next open.
    void setReadWriteTimeout(int seconds) { m_readWriteTimeout = seconds; }
    int readWriteTimeout() const { return m_readWriteTimeout; }

    QString connectionName() const { return m_name; } // empty while closed
    QThread *ownerThread() const { return m_owner; }  // null while closed
    DBType::Dialect dialect() const { return m_dialect; }
    QString maskedConnectionString() const { return m_maskedText; }

    // The last failure of this connection's own members, passwords masked.
    QString lastError() const { return m_lastError; }

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_inTransaction; }

    // One-off statements, prepared and bound for this call only.
    bool execute(const QString &sql, const QVariantList &parameters = {}, qint64 *rowsAffected = nullptr);
    std::optional<DbResultSet> query(const QString &sql, const QVariantList &parameters = {},
                                     const DbFetchOptions &options = {});
    // Calls a stored procedure in the connection's dialect (SqlText::procedureCall)
    // with the arguments bound in order.
    bool callProcedure(const QString &name, const QVariantList &arguments = {});

    // Text with the connection's passwords masked.
    QString maskText(const QString &text) const;

    // After a reopen: prepares again, with their texts, the commands made on
    // this connection that were prepared when it closed. False at the first
    // that fails, with its error.
    bool prepareCommandsAgain(QString *error = nullptr);

private:
    friend class DbCommand;
    friend class BulkStatement; // binds through the driver's own handle

    bool checkThread(const char *what) const;
    bool fail(const QString &error);
    void attach(DbCommand *command);
    void detach(DbCommand *command);
    QSqlDatabase database() const { return m_db; }

    QSqlDatabase m_db;
    QString m_name;
    QThread *m_owner = nullptr;
    DBType::Dialect m_dialect = DBType::Dialect::Other;
    QString m_maskedText;
    QString m_secret; // the password in use, masked wherever it shows up
    QString m_lastError;
    int m_connectTimeout = 15;
    int m_readWriteTimeout = ConnectionString::DefaultReadWriteTimeout;
    bool m_inTransaction = false;
    QList<DbCommand *> m_commands;
};
