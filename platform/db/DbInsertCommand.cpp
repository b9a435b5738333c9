#include "platform/db/DbInsertCommand.h"

#include "platform/db/DbConnection.h"
#include "platform/db/SqlText.h"

DbInsertCommand::DbInsertCommand(DbConnection &connection)
    : m_command(connection)
{
}

QString DbInsertCommand::text(DBType::Dialect dialect, const QString &table, const QStringList &columns,
                              const QString &idColumn, const QString &oracleSequence)
{
    if (columns.isEmpty() || !SqlText::isIdentifier(table) || !SqlText::isIdentifier(idColumn)
        || (!oracleSequence.isEmpty() && !SqlText::isIdentifier(oracleSequence)))
        return QString();
    for (const QString &column : columns) {
        if (!SqlText::isIdentifier(column))
            return QString();
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    switch (dialect) {
    case DBType::Dialect::MySql:
        return insert;
    case DBType::Dialect::SqlServer:
        return insert + QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS BIGINT)");
    case DBType::Dialect::Oracle:
        if (oracleSequence.isEmpty())
            return QStringLiteral("BEGIN %1 RETURNING %2 INTO ?; END;").arg(insert, idColumn);
        return QStringLiteral("BEGIN INSERT INTO %1 (%2, %3) VALUES (%4.NEXTVAL, %5) RETURNING %2 INTO ?; END;")
            .arg(table, idColumn, columns.join(QLatin1String(", ")), oracleSequence, marks.join(QLatin1String(", ")));
    case DBType::Dialect::Other:
        break;
    }
    return QString();
}

bool DbInsertCommand::prepare(const QString &table, const QStringList &columns, const QString &idColumn,
                              const QString &oracleSequence)
{
    m_columnCount = int(columns.size());
    m_lastId.reset();
    DbConnection *connection = m_command.connection();
    m_dialect = connection ? connection->dialect() : DBType::Dialect::Other;
    const QString sql = text(m_dialect, table, columns, idColumn, oracleSequence);
    if (sql.isEmpty()) {
        m_error = QStringLiteral("Cannot build an insert into \"%1\" for this database dialect").arg(table);
        return false;
    }
    if (!m_command.prepare(sql)) {
        m_error = m_command.lastError();
        return false;
    }
    if (m_dialect == DBType::Dialect::Oracle)
        m_command.setOutput(m_columnCount);
    if (m_dialect == DBType::Dialect::MySql)
        m_lastId = std::make_unique<DbCommand>(*connection, QStringLiteral("SELECT LAST_INSERT_ID()"));
    m_error.clear();
    return true;
}

std::optional<qint64> DbInsertCommand::execute(const QVariantList &values)
{
    if (values.size() != m_columnCount) {
        m_error = QStringLiteral("The insert takes %1 values, %2 were given").arg(m_columnCount).arg(values.size());
        return std::nullopt;
    }
    QVariant id;
    switch (m_dialect) {
    case DBType::Dialect::MySql:
        if (!m_command.execute(values)) {
            m_error = m_command.lastError();
            return std::nullopt;
        }
        id = m_command.lastInsertId();
        if (!id.isValid() || id.isNull()) {
            const auto v = m_lastId->executeScalar();
            if (!v) {
                m_error = m_lastId->lastError();
                return std::nullopt;
            }
            id = *v;
        }
        break;
    case DBType::Dialect::SqlServer: {
        const auto v = m_command.executeScalar(values);
        if (!v) {
            m_error = m_command.lastError();
            return std::nullopt;
        }
        id = *v;
        break;
    }
    case DBType::Dialect::Oracle: {
        QVariantList withOut = values;
        withOut << DbCommand::null<qlonglong>();
        if (!m_command.execute(withOut)) {
            m_error = m_command.lastError();
            return std::nullopt;
        }
        id = m_command.outputValue(m_columnCount);
        break;
    }
    case DBType::Dialect::Other:
        m_error = QStringLiteral("The insert is not prepared");
        return std::nullopt;
    }
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    if (id.isNull() || !ok || n <= 0) {
        m_error = QStringLiteral("The database did not tell the id of the new row");
        return std::nullopt;
    }
    m_error.clear();
    return n;
}
