#pragma once

#include "common/DBType.h"
#include "platform/db/DbCommand.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class DbConnection;

// A prepared insert of one row that hands back the id the database assigned,
// in the connection's dialect (what the "WHERE 1 = 2" add-new did):
//   MYSQL  the insert, then LAST_INSERT_ID() of the same connection;
//   SQL    "INSERT ...; SELECT CAST(SCOPE_IDENTITY() AS BIGINT)";
//   ORACLE "BEGIN INSERT ... RETURNING <id> INTO ?; END;", the id taken from
//          the sequence when one is named, else from the column's default.
class DbInsertCommand
{
public:
    explicit DbInsertCommand(DbConnection &connection);

    bool prepare(const QString &table, const QStringList &columns, const QString &idColumn = QStringLiteral("ID"),
                 const QString &oracleSequence = QString());
    bool isPrepared() const { return m_command.isPrepared(); }

    // Inserts one row, `values` in the order of the columns; the new id.
    std::optional<qint64> execute(const QVariantList &values);
    QString lastError() const { return m_error; }

    // The statement text; empty for another dialect, no columns or a name
    // that is no identifier.
    static QString text(DBType::Dialect dialect, const QString &table, const QStringList &columns,
                        const QString &idColumn = QStringLiteral("ID"), const QString &oracleSequence = QString());

private:
    DbCommand m_command;
    DBType::Dialect m_dialect = DBType::Dialect::Other;
    std::unique_ptr<DbCommand> m_lastId; // MYSQL, when the driver tells no id
    int m_columnCount = 0;
    QString m_error;
};
