#pragma once

#include "platform/db/DbFetchOptions.h"
#include "platform/db/DbResultSet.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class DbConnection;
class QSqlQuery;

// A prepared command on a connection: prepared once, executed many times with
// positional parameters ('?') bound in order. A null QVariant of a type, such
// as DbCommand::null<int>(), binds NULL; a plain QVariant() binds NULL too.
// Make and use it on the connection's owner thread. A command whose
// connection closed fails until it is prepared again.
class DbCommand
{
public:
    explicit DbCommand(DbConnection &connection);
    DbCommand(DbConnection &connection, const QString &sql); // prepares at once
    ~DbCommand();
    DbCommand(const DbCommand &) = delete;
    DbCommand &operator=(const DbCommand &) = delete;

    template <typename T> static QVariant null() { return QVariant(QMetaType::fromType<T>()); }

    // The connection it was made on; null once that connection is destroyed.
    DbConnection *connection() const { return m_connection; }

    bool prepare(const QString &sql);
    bool isPrepared() const { return m_prepared; }
    QString sql() const { return m_sql; }
    int parameterCount() const { return m_parameterCount; }

    // Marks a parameter as output (for a PL/SQL RETURNING INTO); the value
    // passed at its place only gives its type. Read it back after execution.
    void setOutput(int index, bool output = true);
    QVariant outputValue(int index) const;
    bool isOutput(int index) const { return m_outputs.contains(index); }

    // A statement; rowsAffected() tells how many rows it changed.
    bool execute(const QVariantList &parameters = {});
    // A query: all its rows, copied into a result set.
    std::optional<DbResultSet> executeQuery(const QVariantList &parameters = {}, const DbFetchOptions &options = {});
    // The first column of the first row; an invalid QVariant when no row came.
    std::optional<QVariant> executeScalar(const QVariantList &parameters = {});

    // Runs the statement once per parameter row, in row order, as one unit:
    // in the connection's running transaction when there is one (the caller
    // commits, and after a failure rolls back, since the rows before it ran),
    // else in one of its own that commits after the last row and rolls back
    // at the first failure, so none of the rows stays. Every row must carry
    // parameterCount() values, checked before any runs. Gives the rows each
    // one changed (OPTION=3: matched), so a guarded UPDATE tells which rows
    // it missed; rowsAffected() is their sum. nullopt on a failure, with
    // failedRow() the row that failed (-1: none did, the check or the
    // transaction failed) and lastError() why.
    std::optional<QList<qint64>> executeBatch(const QList<QVariantList> &rows);
    int failedRow() const { return m_failedRow; }

    qint64 rowsAffected() const { return m_rowsAffected; }
    QVariant lastInsertId() const { return m_lastInsertId; } // MYSQL: the id the insert assigned
    QString lastError() const { return m_error; }

    // Count of '?' placeholders outside quotes and comments.
    static int countPlaceholders(const QString &sql);

private:
    friend class DbConnection;

    bool run(const QVariantList &parameters);
    bool fail(const QString &error);
    bool skipToResultRows();
    void connectionClosing();
    void connectionGone();

    DbConnection *m_connection = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_sql;
    bool m_prepared = false;
    bool m_preparedWhenClosed = false; // prepared again by DbConnection::prepareCommandsAgain
    bool m_busy = false;
    int m_parameterCount = 0;
    QList<int> m_outputs;
    qint64 m_rowsAffected = -1;
    int m_failedRow = -1;
    QVariant m_lastInsertId;
    QString m_error;
};
