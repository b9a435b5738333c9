#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

// The editors' database steps: each opens its own connection on the server
// connection string, and every failure becomes an ErrorException carrying
// the driver's text, so the editor's handler writes one error block.
namespace ConfigSql {

std::unique_ptr<DbConnection> open(const QString &connectionString);
void execute(DbConnection &connection, const QString &sql, const QVariantList &parameters = {});
DbResultSet query(DbConnection &connection, const QString &sql, const QVariantList &parameters = {});
// The id a new row got.
qint32 insert(DbConnection &connection, const QString &table, const QStringList &columns,
              const QVariantList &values);

// "UPDATE <table> SET <column> = ?, ... WHERE ID = ?"; throws when no row has the id.
void update(DbConnection &connection, const QString &table, const QStringList &columns, QVariantList values,
            qint32 id);
// Throws 91 "Object variable or With block variable not set" for a null object.
void requireObject(const void *object, const char *source);
// A result set of the console's data object; throws when it gave none (its
// connection is not open).
DbResultSet consoleRows(std::optional<DbResultSet> rows);

// A record id of an editor's text property or an item key's tail: a whole
// number within 32 bits, else nullopt.
std::optional<qint32> recordId(const QString &text);
// The same, throwing 13 "Type mismatch" for another text.
qint32 requiredId(const QString &text);
// The id of a list item key ("AC12" gives 12).
std::optional<qint32> keyId(const QString &key);

// Rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(DbConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    DbConnection &m_connection;
    bool m_done = false;
};

} // namespace ConfigSql
