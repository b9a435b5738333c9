#include "server/console/clsData.h"

#include "common/DBType.h"
#include "common/ErrorRecord.h"

namespace {

bool given(const QVariant &id)
{
    return id.isValid();
}

} // namespace

clsData::clsData(const QString &connectionString, const QString &dbType)
    : m_dbType(dbType.toUpper())
{
    if (!m_connection.open(connectionString))
        m_openError = m_connection.lastError();
}

std::optional<DbResultSet> clsData::GetRecordset(const QString &sql, const QVariantList &parameters)
{
    if (!m_connection.isOpen())
        return std::nullopt;
    if (sql.isEmpty())
        throw ErrorException(3001, QStringLiteral("The statement is empty for this database type."),
                             QStringLiteral("clsData.GetRecordset"));
    std::optional<DbResultSet> rows = m_connection.query(sql, parameters);
    if (!rows)
        throw ErrorException(-2147217900, m_connection.lastError(), QStringLiteral("clsData.GetRecordset"));
    rows->moveFirst();
    return rows;
}

std::optional<DbResultSet> clsData::GetAccountData(const QVariant &id)
{
    if (!given(id))
        return GetRecordset(QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0 ORDER BY ID"));
    return GetRecordset(QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0 AND ID = ?"), {id});
}

std::optional<DbResultSet> clsData::GetJobs(const QVariant &id)
{
    if (!given(id))
        return GetRecordset(jobsStatement(m_dbType, false));
    return GetRecordset(jobsStatement(m_dbType, true), {id});
}

std::optional<DbResultSet> clsData::GetFoldersData(const QVariant &id)
{
    if (!given(id))
        return GetRecordset(QStringLiteral("SELECT * FROM SMS_ABFOLDERS"));
    return GetRecordset(QStringLiteral("SELECT * FROM SMS_ABFOLDERS WHERE ID = ?"), {id});
}

std::optional<DbResultSet> clsData::GetRemoteTasks(const QVariant &taskCode)
{
    if (!given(taskCode))
        return GetRecordset(QStringLiteral("SELECT * FROM KVS$TASKS ORDER BY NAME"));
    return GetRecordset(QStringLiteral("SELECT * FROM KVS$TASKS WHERE CODE = ?"), {taskCode});
}

QString clsData::jobsStatement(const QString &dbType, bool withId)
{
    const DBType::Dialect dialect = DBType::dialectOf(dbType);
    if (dialect == DBType::Dialect::Other)
        return QString();
    QString sql;
    if (!withId) {
        sql = QStringLiteral("SELECT SMS_JOBS.ID AS ID , SMS_JOBS.NAME AS NAME, ");
        switch (dialect) {
        case DBType::Dialect::SqlServer:
            sql += QStringLiteral(" (SMS_ACCOUNT.NAME + ' (' + BIND_MODE + ')') AS ACCOUNTNAME , OUT_ACCOUNT_ID , ");
            break;
        case DBType::Dialect::MySql:
            sql += QStringLiteral(" CONCAT(SMS_ACCOUNT.NAME , ' (' , BIND_MODE , ')') AS ACCOUNTNAME , OUT_ACCOUNT_ID , ");
            break;
        default:
            sql += QStringLiteral(" (SMS_ACCOUNT.NAME || ' (' || BIND_MODE || ')') AS ACCOUNTNAME , OUT_ACCOUNT_ID , ");
            break;
        }
        sql += dialect == DBType::Dialect::MySql
            ? QStringLiteral(" SETTINGS , SMS_JOBS.STATE AS STATE , SMS_JOBS.TYPE AS TYPE , SMS_JOBS.AUTOSTART AS AUTOSTART  ")
            : QStringLiteral(" SETTINGS , SMS_JOBS.STATE AS STATE , SMS_JOBS.TYPE AS TYPE , SMS_JOBS.AUTOSTART AS AUTOSTART ");
        sql += QStringLiteral(" FROM SMS_JOBS  , SMS_ACCOUNT  ");
        sql += QStringLiteral(" WHERE SMS_JOBS.OUT_ACCOUNT_ID =  SMS_ACCOUNT.ID ORDER BY ID");
        return sql;
    }
    sql = QStringLiteral("SELECT SMS_JOBS.ID AS ID , SMS_JOBS.NAME AS NAME , ");
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        sql += QStringLiteral(" (SMS_ACCOUNT.NAME + ' (' + BIND_MODE + ')') AS ACCOUNTNAME  , ");
        break;
    case DBType::Dialect::MySql:
        sql += QStringLiteral(" CONCAT(SMS_ACCOUNT.NAME , ' (' , BIND_MODE , ')') AS ACCOUNTNAME  , ");
        break;
    default:
        sql += QStringLiteral(" (SMS_ACCOUNT.NAME || ' (' || BIND_MODE || ')') AS ACCOUNTNAME  , ");
        break;
    }
    sql += QStringLiteral(" OUT_ACCOUNT_ID , SETTINGS , SMS_JOBS.STATE AS STATE , SMS_JOBS.TYPE AS TYPE , ");
    sql += dialect == DBType::Dialect::MySql ? QStringLiteral("  SMS_JOBS.AUTOSTART AS AUTOSTART ")
                                             : QStringLiteral(" SMS_JOBS.AUTOSTART AS AUTOSTART ");
    sql += QStringLiteral(" FROM SMS_JOBS  , SMS_ACCOUNT WHERE  ");
    sql += QStringLiteral(" SMS_JOBS.OUT_ACCOUNT_ID =  SMS_ACCOUNT.ID AND SMS_JOBS.ID = ?");
    return sql;
}
