#include "server/console/clsData.h"

#include "common/DBType.h"
#include "common/ErrorRecord.h"

namespace {

bool given(const QVariant &id)
{
    return id.isValid();
}

} // namespace

clsData::clsData(const QString &connectionString, const QString &dbType, DataConnection::LogLine log)
    : m_connection(std::move(log)), m_dbType(dbType.toUpper())
{
    if (!m_connection.open(connectionString))
        m_openError = m_connection.lastError();
}

std::optional<DbResultSet> clsData::GetRecordset(const QString &sql, const QVariantList &parameters)
{
    if (!m_connection.isInUse())
        return std::nullopt;
    if (sql.isEmpty())
        throw ErrorException(3001, QStringLiteral("The statement is empty for this database type."),
                             QStringLiteral("clsData.GetRecordset"));
    DbResultSet rows = m_connection.read(
        [this, &sql, &parameters](QString &error) {
            std::optional<DbResultSet> read = m_connection.connection().query(sql, parameters);
            if (!read)
                error = m_connection.connection().lastError();
            return read;
        },
        QStringLiteral("clsData.GetRecordset"));
    rows.moveFirst();
    return rows;
}

bool clsData::update(const QString &sql, const QVariantList &parameters)
{
    if (!m_connection.isInUse() || !m_connection.ensureOpen())
        return false;
    if (m_connection.connection().execute(sql, parameters))
        return true;
    m_connection.checkLost(m_connection.connection().lastError());
    return false;
}

qint32 clsData::recordId(const QVariant &id)
{
    bool ok = false;
    const qint32 value = id.toString().trimmed().toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("clsData"));
    return value;
}

std::optional<DbResultSet> clsData::byId(const QVariant &id, const QString &all, const QString &one)
{
    if (!given(id))
        return GetRecordset(all);
    return GetRecordset(one, {recordId(id)});
}

QString clsData::codeText(const QVariant &code)
{
    const QString text = code.toString();
    // A present but empty code leaves no value to look up.
    if (text.trimmed().isEmpty())
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("clsData"));
    return text;
}

std::optional<DbResultSet> clsData::byCode(const QVariant &code, const QString &all, const QString &one)
{
    if (!given(code))
        return GetRecordset(all);
    return GetRecordset(one, {codeText(code)});
}

std::optional<DbResultSet> clsData::GetUserData(const QVariant &id)
{
    return byId(id, userStatement(false), userStatement(true));
}

std::optional<DbResultSet> clsData::GetAccountData(const QVariant &id)
{
    return byId(id, accountStatement(false), accountStatement(true));
}

std::optional<DbResultSet> clsData::GetServiceData(const QVariant &id)
{
    return byId(id, serviceStatement(false), serviceStatement(true));
}

std::optional<DbResultSet> clsData::GetSettingsData(const QVariant &id)
{
    return byId(id, settingsStatement(false), settingsStatement(true));
}

std::optional<DbResultSet> clsData::GetContactsInFolder(const QVariant &folderId)
{
    return GetRecordset(contactsInFolderStatement(), {recordId(folderId)});
}

bool clsData::UpdateMessage(const QString &statement)
{
    // The caller's own text, run as it stands: this member has no caller in
    // the program and exists for the interface's sake.
    try {
        return !statement.trimmed().isEmpty() && update(statement);
    } catch (...) {
        return false;
    }
}

bool clsData::UpdateAccountStatus(qint32 id, qint16 state)
{
    try {
        return update(accountStatusStatement(), {qint32(state), id});
    } catch (...) {
        return false;
    }
}

std::optional<DbResultSet> clsData::GetDeletedUserData()
{
    return GetRecordset(deletedUserStatement());
}

std::optional<DbResultSet> clsData::GetDeletedAccountData()
{
    return GetRecordset(deletedAccountStatement());
}

std::optional<DbResultSet> clsData::GetDeletedServiceData()
{
    return GetRecordset(deletedServiceStatement());
}

std::optional<DbResultSet> clsData::GetDeletedRuleData()
{
    return GetRecordset(deletedRuleStatement());
}

std::optional<DbResultSet> clsData::GetUserGroups(const QVariant &userId)
{
    return GetRecordset(userGroupsStatement(), {recordId(userId)});
}

std::optional<DbResultSet> clsData::GetGroupData(const QVariant &id)
{
    return byId(id, groupStatement(false), groupStatement(true));
}

std::optional<DbResultSet> clsData::GetGroupMembers(const QVariant &groupId)
{
    return GetRecordset(groupMembersStatement(), {recordId(groupId)});
}

std::optional<DbResultSet> clsData::GetRuleData(const QVariant &id)
{
    return byId(id, ruleStatement(false), ruleStatement(true));
}

std::optional<DbResultSet> clsData::GetFoldersData(const QVariant &id)
{
    return byId(id, foldersStatement(false), foldersStatement(true));
}

std::optional<DbResultSet> clsData::GetGroupsInFolder(const QVariant &folderId)
{
    return GetRecordset(groupsInFolderStatement(), {recordId(folderId)});
}

std::optional<DbResultSet> clsData::GetJobs(const QVariant &id)
{
    return byId(id, jobsStatement(m_dbType, false), jobsStatement(m_dbType, true));
}

std::optional<DbResultSet> clsData::GetTemplateFolders(const QVariant &id)
{
    return byId(id, templateFoldersStatement(false), templateFoldersStatement(true));
}

std::optional<DbResultSet> clsData::GetRemoteContactCategories(const QVariant &category)
{
    if (!given(category))
        return GetRecordset(contactCategoriesStatement(false));
    return GetRecordset(contactCategoriesStatement(true), {category.toString()});
}

std::optional<DbResultSet> clsData::GetRemoteEvents(const QVariant &eventCode)
{
    return byCode(eventCode, remoteEventsStatement(false), remoteEventsStatement(true));
}

std::optional<DbResultSet> clsData::GetRemoteEventTasks(const QVariant &eventCode)
{
    return GetRecordset(remoteEventTasksStatement(), {codeText(eventCode)});
}

std::optional<DbResultSet> clsData::GetRemoteTasks(const QVariant &taskCode)
{
    return byCode(taskCode, remoteTasksStatement(false), remoteTasksStatement(true));
}

namespace {

QString either(bool withArgument, const char *all, const char *one)
{
    return QString::fromLatin1(withArgument ? one : all);
}

} // namespace

QString clsData::userStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_USERS WHERE DELETED = 0 ORDER BY ID",
                  "SELECT * FROM SMS_USERS WHERE DELETED = 0 AND ID = ?");
}

QString clsData::accountStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0 ORDER BY ID",
                  "SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0 AND ID = ?");
}

QString clsData::serviceStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_SERVICE WHERE DELETED = 0 ORDER BY ID ",
                  "SELECT * FROM SMS_SERVICE WHERE DELETED = 0 AND ID = ?");
}

QString clsData::settingsStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_SERVERSETTINGS ORDER BY ID ",
                  "SELECT * FROM SMS_SERVERSETTINGS WHERE ID = ?");
}

QString clsData::contactsInFolderStatement()
{
    return QStringLiteral("SELECT * FROM SMS_ABCONTACTS WHERE FOLDER_ID = ?");
}

QString clsData::accountStatusStatement()
{
    return QStringLiteral("UPDATE SMS_ACCOUNT SET STATE = ? WHERE ID = ?");
}

QString clsData::deletedUserStatement()
{
    return QStringLiteral("SELECT * FROM SMS_USERS WHERE DELETED = 1 ORDER BY ID");
}

QString clsData::deletedAccountStatement()
{
    return QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE DELETED = 1 ORDER BY ID");
}

QString clsData::deletedServiceStatement()
{
    return QStringLiteral("SELECT * FROM SMS_SERVICE WHERE DELETED = 1 ORDER BY ID ");
}

QString clsData::deletedRuleStatement()
{
    return QStringLiteral("SELECT * FROM SMS_RULES WHERE DELETED = 1 ORDER BY ID ");
}

QString clsData::userGroupsStatement()
{
    return QStringLiteral("SELECT * FROM SMS_ABGROUPS WHERE USER_ID = ?");
}

QString clsData::groupStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_ABGROUPS ORDER BY ID ", "SELECT * FROM SMS_ABGROUPS WHERE ID = ?");
}

QString clsData::groupMembersStatement()
{
    return QStringLiteral(
        "SELECT * FROM SMS_ABCONTACTS WHERE ID IN (SELECT CONTACT_ID FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?)");
}

QString clsData::ruleStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_RULES WHERE DELETED = 0 ORDER BY PRIORITY ",
                  "SELECT * FROM SMS_RULES WHERE DELETED = 0 AND ID = ? ORDER BY PRIORITY");
}

QString clsData::foldersStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_ABFOLDERS", "SELECT * FROM SMS_ABFOLDERS WHERE ID = ?");
}

QString clsData::groupsInFolderStatement()
{
    return QStringLiteral("SELECT * FROM SMS_ABGROUPS WHERE FOLDER_ID = ?");
}

QString clsData::templateFoldersStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM SMS_TEMPLATEFOLDERS ORDER BY ID",
                  "SELECT * FROM SMS_TEMPLATEFOLDERS WHERE ID =?");
}

QString clsData::contactCategoriesStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM KVS$CONTACTS_CATEGORY ORDER BY CATEGORY",
                  "SELECT * FROM KVS$CONTACTS_CATEGORY WHERE CATEGORY = ?");
}

QString clsData::remoteEventsStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM V_KVS$EVENTS ORDER BY MODULE_NAME, NAME",
                  "SELECT * FROM V_KVS$EVENTS WHERE CODE = ?");
}

QString clsData::remoteEventTasksStatement()
{
    return QStringLiteral("SELECT * FROM KVS$TASKS WHERE KVS$EVENTS_CODE = ?");
}

QString clsData::remoteTasksStatement(bool withArgument)
{
    return either(withArgument, "SELECT * FROM KVS$TASKS ORDER BY NAME", "SELECT * FROM KVS$TASKS WHERE CODE = ?");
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
