#include "server/config/ConfigSql.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbInsertCommand.h"

namespace ConfigSql {

namespace {

[[noreturn]] void raise(const QString &error, const char *source)
{
    throw ErrorException(-2147217900, error, QString::fromLatin1(source));
}

} // namespace

std::unique_ptr<DbConnection> open(const QString &connectionString)
{
    auto connection = std::make_unique<DbConnection>();
    if (!connection->open(connectionString))
        raise(connection->lastError(), "ConfigSql.open");
    return connection;
}

void execute(DbConnection &connection, const QString &sql, const QVariantList &parameters)
{
    if (!connection.execute(sql, parameters))
        raise(connection.lastError(), "ConfigSql.execute");
}

DbResultSet query(DbConnection &connection, const QString &sql, const QVariantList &parameters)
{
    std::optional<DbResultSet> rows = connection.query(sql, parameters);
    if (!rows)
        raise(connection.lastError(), "ConfigSql.query");
    return *rows;
}

qint32 insert(DbConnection &connection, const QString &table, const QStringList &columns, const QVariantList &values)
{
    DbInsertCommand command(connection);
    if (!command.prepare(table, columns))
        raise(command.lastError(), "ConfigSql.insert");
    const std::optional<qint64> id = command.execute(values);
    if (!id)
        raise(command.lastError(), "ConfigSql.insert");
    return qint32(*id);
}

void update(DbConnection &connection, const QString &table, const QStringList &columns, QVariantList values,
            qint32 id)
{
    if (query(connection, QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(table), {id}).isEmpty())
        throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                             QStringLiteral("ConfigSql.update"));
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    values << id;
    execute(connection, QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, assignments.join(QStringLiteral(", "))),
            values);
}

void requireObject(const void *object, const char *source)
{
    if (!object)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QString::fromLatin1(source));
}

DbResultSet consoleRows(std::optional<DbResultSet> rows)
{
    requireObject(rows ? &*rows : nullptr, "ConsoleData");
    return *rows;
}

std::optional<qint32> recordId(const QString &text)
{
    bool ok = false;
    const qint32 id = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

qint32 requiredId(const QString &text)
{
    const std::optional<qint32> id = recordId(text);
    if (!id)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("ConfigSql.requiredId"));
    return *id;
}

std::optional<qint32> keyId(const QString &key)
{
    return recordId(key.mid(2));
}

Transaction::Transaction(DbConnection &connection) : m_connection(connection)
{
    if (!m_connection.beginTransaction())
        raise(m_connection.lastError(), "ConfigSql.Transaction");
}

Transaction::~Transaction()
{
    if (!m_done)
        m_connection.rollback();
}

void Transaction::commit()
{
    if (!m_connection.commit())
        raise(m_connection.lastError(), "ConfigSql.Transaction");
    m_done = true;
}

} // namespace ConfigSql
