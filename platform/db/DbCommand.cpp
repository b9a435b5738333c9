#include "platform/db/DbCommand.h"

#include "platform/db/DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

DbCommand::DbCommand(DbConnection &connection)
{
    // registering from a foreign thread would race with the owner
    if (connection.checkThread("DbCommand")) {
        m_connection = &connection;
        m_connection->attach(this);
    } else {
        m_error = QStringLiteral("The command was made on a thread that does not own the connection");
    }
}

DbCommand::DbCommand(DbConnection &connection, const QString &sql)
    : DbCommand(connection)
{
    if (m_connection)
        prepare(sql);
}

DbCommand::~DbCommand()
{
    m_query.reset();
    if (m_connection)
        m_connection->detach(this);
}

bool DbCommand::fail(const QString &error)
{
    m_error = m_connection ? m_connection->maskText(error) : error;
    return false;
}

void DbCommand::connectionClosing()
{
    // during a fetch the query object stays, ended, for the fetch to notice
    if (m_busy && m_query)
        *m_query = QSqlQuery(static_cast<QSqlResult *>(nullptr));
    else
        m_query.reset();
    m_preparedWhenClosed = m_prepared || m_preparedWhenClosed;
    m_prepared = false;
}

void DbCommand::connectionGone()
{
    connectionClosing();
    m_connection = nullptr;
}

int DbCommand::countPlaceholders(const QString &sql)
{
    int count = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // quoted text; a doubled quote stays inside
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == c) {
                    if (i + 1 < sql.size() && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            while (i < sql.size() && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

bool DbCommand::prepare(const QString &sql)
{
    if (!m_connection)
        return fail(QStringLiteral("The command has no database connection"));
    if (!m_connection->checkThread("DbCommand::prepare"))
        return fail(QStringLiteral("The command was used on a thread that does not own the connection"));
    if (m_busy)
        return fail(QStringLiteral("The command is still fetching rows"));
    m_prepared = false;
    m_preparedWhenClosed = false;
    m_query.reset();
    m_sql = sql;
    m_parameterCount = countPlaceholders(sql);
    m_outputs.clear();
    if (!m_connection->isOpen())
        return fail(QStringLiteral("The database connection is not open"));
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The command has no text (no statement for this database dialect)"));
    m_query = std::make_unique<QSqlQuery>(m_connection->database());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql)) {
        const QString error = m_query->lastError().text();
        m_query.reset();
        return fail(QStringLiteral("Cannot prepare \"%1\": %2").arg(sql, error));
    }
    m_prepared = true;
    m_error.clear();
    return true;
}

void DbCommand::setOutput(int index, bool output)
{
    m_outputs.removeAll(index);
    if (output)
        m_outputs.append(index);
}

QVariant DbCommand::outputValue(int index) const
{
    return m_query ? m_query->boundValue(index) : QVariant();
}

bool DbCommand::run(const QVariantList &parameters)
{
    m_rowsAffected = -1;
    m_lastInsertId = QVariant();
    if (!m_connection)
        return fail(QStringLiteral("The command has no database connection"));
    if (!m_connection->checkThread("DbCommand::execute"))
        return fail(QStringLiteral("The command was used on a thread that does not own the connection"));
    if (m_busy)
        return fail(QStringLiteral("The command is still fetching rows"));
    if (!m_prepared || !m_query)
        return fail(m_connection->isOpen() ? QStringLiteral("The command is not prepared")
                                           : QStringLiteral("The database connection is not open"));
    if (parameters.size() != m_parameterCount)
        return fail(QStringLiteral("The command takes %1 parameters, %2 were given")
                        .arg(m_parameterCount)
                        .arg(parameters.size()));
    m_query->finish();
    for (int i = 0; i < parameters.size(); ++i)
        m_query->bindValue(i, parameters[i], m_outputs.contains(i) ? QSql::Out : QSql::In);
    if (!m_query->exec())
        return fail(QStringLiteral("Cannot execute \"%1\": %2").arg(m_sql, m_query->lastError().text()));
    m_rowsAffected = m_query->numRowsAffected();
    m_lastInsertId = m_query->lastInsertId();
    m_error.clear();
    return true;
}

bool DbCommand::execute(const QVariantList &parameters)
{
    if (!run(parameters))
        return false;
    m_query->finish();
    return true;
}

// A SQL Server batch may answer with row counts before its rows.
bool DbCommand::skipToResultRows()
{
    if (m_connection->dialect() == DBType::Dialect::SqlServer) {
        while (!m_query->isSelect()) {
            if (!m_query->nextResult())
                return false;
        }
    }
    return m_query->isSelect();
}

std::optional<DbResultSet> DbCommand::executeQuery(const QVariantList &parameters, const DbFetchOptions &options)
{
    if (!run(parameters))
        return std::nullopt;
    if (!skipToResultRows()) {
        m_query->finish();
        fail(QStringLiteral("\"%1\" returned no rows").arg(m_sql));
        return std::nullopt;
    }
    m_busy = true;
    QString error;
    QSqlQuery &query = *m_query; // stays alive: closing only ends it, see connectionClosing
    std::optional<DbResultSet> rows = DbResultSet::fromQuery(query, options, &error);
    m_busy = false;
    if (!m_prepared)
        m_query.reset();
    else
        m_query->finish();
    if (!rows) {
        fail(QStringLiteral("Cannot read the rows of \"%1\": %2").arg(m_sql, error));
        return std::nullopt;
    }
    return rows;
}

std::optional<QVariant> DbCommand::executeScalar(const QVariantList &parameters)
{
    if (!run(parameters))
        return std::nullopt;
    QVariant value;
    if (skipToResultRows() && m_query->next())
        value = m_query->value(0);
    const QSqlError error = m_query->lastError();
    m_query->finish();
    if (error.isValid()) {
        fail(QStringLiteral("Cannot read the result of \"%1\": %2").arg(m_sql, error.text()));
        return std::nullopt;
    }
    return value;
}

std::optional<QList<qint64>> DbCommand::executeBatch(const QList<QVariantList> &rows)
{
    m_failedRow = -1;
    m_rowsAffected = -1;
    if (!m_connection) {
        fail(QStringLiteral("The command has no database connection"));
        return std::nullopt;
    }
    if (!m_connection->checkThread("DbCommand::executeBatch")) {
        fail(QStringLiteral("The command was used on a thread that does not own the connection"));
        return std::nullopt;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != m_parameterCount) {
            fail(QStringLiteral("The command takes %1 parameters, row %2 of the batch gives %3")
                     .arg(m_parameterCount)
                     .arg(i + 1)
                     .arg(rows[i].size()));
            return std::nullopt;
        }
    }
    QList<qint64> affected;
    if (rows.isEmpty()) {
        m_rowsAffected = 0;
        m_error.clear();
        return affected;
    }
    if (!m_prepared || !m_query) {
        fail(m_connection->isOpen() ? QStringLiteral("The command is not prepared")
                                    : QStringLiteral("The database connection is not open"));
        return std::nullopt;
    }

    const bool own = !m_connection->inTransaction();
    if (own && !m_connection->beginTransaction()) {
        fail(m_connection->lastError());
        return std::nullopt;
    }
    affected.reserve(rows.size());
    qint64 total = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!execute(rows[i])) {
            m_failedRow = int(i);
            const QString error = m_error;
            // a lost connection fails the rollback too; the server drops the work either way
            if (own && m_connection && m_connection->inTransaction())
                m_connection->rollback();
            m_error = error;
            m_rowsAffected = -1;
            return std::nullopt;
        }
        affected.append(m_rowsAffected);
        total += m_rowsAffected;
    }
    if (own && !m_connection->commit()) {
        fail(m_connection->lastError());
        return std::nullopt;
    }
    m_rowsAffected = total;
    m_lastInsertId = QVariant();
    return affected;
}
