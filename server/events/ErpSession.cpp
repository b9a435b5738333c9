#include "server/events/ErpSession.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbInsertCommand.h"

namespace {

[[noreturn]] void raise(const QString &error)
{
    throw ErrorException(-2147217900, error, QStringLiteral("ErpSession"));
}

} // namespace

ErpSession::ErpSession(const QString &connectionString, const QString &dbType) : m_dbType(dbType)
{
    if (!m_connection.open(connectionString))
        raise(m_connection.lastError());
}

QString ErpSession::text(const SqlText &statement) const
{
    const QString sql = statement.forWord(m_dbType);
    if (sql.isEmpty())
        raise(QStringLiteral("No statement for the database type '%1'.").arg(m_dbType));
    return sql;
}

DbResultSet ErpSession::query(const SqlText &statement, const QVariantList &values)
{
    std::optional<DbResultSet> rows = m_connection.query(text(statement), values);
    if (!rows)
        raise(m_connection.lastError());
    return *rows;
}

DbResultSet ErpSession::queryText(const QString &sql)
{
    std::optional<DbResultSet> rows = m_connection.query(sql);
    if (!rows)
        raise(m_connection.lastError());
    return *rows;
}

void ErpSession::execute(const SqlText &statement, const QVariantList &values)
{
    if (!m_connection.execute(text(statement), values))
        raise(m_connection.lastError());
}

qint32 ErpSession::insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    DbInsertCommand command(m_connection);
    if (!command.prepare(table, columns, QStringLiteral("CODE")))
        raise(command.lastError());
    const std::optional<qint64> code = command.execute(values);
    if (!code)
        raise(command.lastError());
    return qint32(*code);
}

void ErpSession::call(const QString &procedure, const QVariantList &arguments)
{
    if (!m_connection.callProcedure(procedure, arguments))
        raise(m_connection.lastError());
}

void ErpSession::begin()
{
    if (!m_connection.beginTransaction())
        raise(m_connection.lastError());
}

void ErpSession::commit()
{
    if (!m_connection.commit())
        raise(m_connection.lastError());
}

void ErpSession::rollback()
{
    if (m_connection.inTransaction())
        m_connection.rollback();
}

qint32 ErpSession::code(const QString &text)
{
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("ErpSession"));
    return value;
}
