#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class DbConnection;

// One statement executed for many parameter rows in a single round trip,
// through the MariaDB client library's array binding on the connection's own
// handle, so it runs inside the connection's running transaction. Only a
// MYSQL connection supports it (isSupported()); the other dialects keep their
// statements as text. Values bind by column: integers and booleans as 64-bit
// integers, doubles as doubles, everything else as UTF-8 text; a null QVariant
// (or a null text inside one) binds NULL, as with DbCommand. Make and use it
// on the connection's owner thread; once the connection closed it fails, and
// it may still be destroyed.
class BulkStatement
{
public:
    BulkStatement(DbConnection &connection, const QString &sql); // prepares at once
    ~BulkStatement();
    BulkStatement(const BulkStatement &) = delete;
    BulkStatement &operator=(const BulkStatement &) = delete;

    static bool isSupported(const DbConnection &connection);

    bool isPrepared() const { return m_statement != nullptr; }
    int parameterCount() const { return m_parameterCount; }

    // Runs the statement once for each row (each parameterCount() values), as
    // one execution: on a failure the server keeps none of its rows. Gives the
    // rows matched in all (OPTION=3); nullopt on a failure, with lastError().
    std::optional<qint64> execute(const QList<QVariantList> &rows);
    // After an insert into a table with an AUTO_INCREMENT key: the id given to
    // its first row, as for a multi-row insert.
    qint64 lastInsertId() const { return m_lastInsertId; }
    QString lastError() const { return m_error; }

private:
    struct Handle;
    // the client library's handle under an open MYSQL connection, or null
    static void *nativeHandle(const DbConnection &connection);
    bool fail(const QString &error);

    Handle *m_statement = nullptr; // the client library's statement, closed by the destructor
    int m_parameterCount = 0;
    qint64 m_lastInsertId = 0;
    QString m_error;
};
