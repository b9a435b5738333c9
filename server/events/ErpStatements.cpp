#include "server/events/ErpStatements.h"

namespace {

SqlText same(const QString &text)
{
    return {text, text, text};
}

} // namespace

namespace ErpStatements {

SqlText moduleName()
{
    return same(QStringLiteral("SELECT DISTINCT UPPER(am.MODNAME) AS \"MODNAME\" FROM KVS$EVENTS ev, admmodule am  "
                               "WHERE ev.ERS_MODULE_CODE = am.CODE AND ev.CODE = ?"));
}
SqlText event() { return same(QStringLiteral("SELECT * FROM KVS$EVENTS WHERE CODE = ?")); }
SqlText eventVariables() { return same(QStringLiteral("SELECT * FROM KVS$EVENT_VARS WHERE KVS$EVENTS_CODE = ?")); }
SqlText taskFilters()
{
    return same(QStringLiteral("SELECT * FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ? ORDER BY SEQ"));
}
SqlText newTaskFilters() { return same(QStringLiteral("SELECT * FROM KVS$TASK_FILTER WHERE 0 = 1 ORDER BY SEQ")); }
SqlText multipleValues()
{
    return same(QStringLiteral("SELECT MV.KVS$TASK_FILTER_CODE FILTER_CODE, F.SEQ, F.KVS$EVENT_VARS_NAME EVENTVARIABLE, "
                               "MV.VALUE FROM KVS$TASK_FILTER_MULTIPLE MV, KVS$TASK_FILTER F WHERE F.CODE = "
                               "MV.KVS$TASK_FILTER_CODE AND       F.KVS$TASKS_CODE = ?"));
}
SqlText taskRecipients() { return same(QStringLiteral("SELECT * FROM V_KVS$TASK_RECIPIENTS WHERE KVS$TASKS_CODE = ?")); }
SqlText liveStores() { return same(QStringLiteral("SELECT SITECODE, SITENAME, ALIAS FROM v_psite WHERE ISEXTINCT = 0")); }
SqlText allocatedStores()
{
    return same(QStringLiteral("SELECT a.CODE, a.NAME, a.SHRTNAME FROM  admsite a, KVS$POSTASKS_ALLOC n Where a.CODE = "
                               "n.ADMSITE_CODE And n.KVS$TASKS_CODE = ? ORDER BY CODE ASC"));
}

SqlText eventVariablesPlaced(bool withPlacement)
{
    const QString select = QStringLiteral(
        "SELECT KVS$EVENTS_CODE, NAME, DESCRIPTION, DATATYPE, MAX_LENGTH FROM KVS$EVENT_VARS WHERE PLACEMENT IN ");
    return same(select + (withPlacement ? QStringLiteral("('A',?)") : QStringLiteral("('A')"))
                + QStringLiteral(" AND KVS$EVENTS_CODE = ?"));
}
SqlText eventByCode() { return event(); }

SqlText taskNameInUse() { return same(QStringLiteral("SELECT * FROM KVS$TASKS WHERE UPPER(NAME) = ?")); }
SqlText taskRow() { return same(QStringLiteral("SELECT * FROM KVS$TASKS WHERE CODE = ?")); }
SqlText deleteRecipients() { return same(QStringLiteral("DELETE FROM KVS$TASK_RECIPIENTS WHERE KVS$TASKS_CODE = ?")); }
SqlText deleteFilterValues()
{
    return same(QStringLiteral("DELETE FROM KVS$TASK_FILTER_MULTIPLE WHERE KVS$TASK_FILTER_CODE IN (SELECT CODE FROM "
                               "KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?)"));
}
SqlText deleteFilters() { return same(QStringLiteral("DELETE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?")); }
SqlText clock()
{
    return {QStringLiteral("SELECT GETDATE()"), QStringLiteral("SELECT SYSDATE FROM DUAL"),
            QStringLiteral("SELECT SYSDATE() FROM DUAL")};
}
SqlText updateTask()
{
    return same(QStringLiteral("UPDATE KVS$TASKS SET KVS$EVENTS_CODE = ?, NAME = ?, TEXT = ?, FILTER_EXISTS = ?, "
                               "SCHEDULE = ?, STATE = ?, LASTMODIFIEDON = ? WHERE CODE = ?"));
}
SqlText insertFilterValue()
{
    return same(QStringLiteral("INSERT INTO KVS$TASK_FILTER_MULTIPLE (KVS$TASK_FILTER_CODE, VALUE) VALUES (?, ?)"));
}
SqlText insertRecipient()
{
    return same(QStringLiteral("INSERT INTO V_KVS$TASK_RECIPIENTS (KVS$TASKS_CODE, SMS_ABGROUPS_ID, CONTACT_CODE, "
                               "CONTACT_TYPE) VALUES (?, ?, ?, ?)"));
}
SqlText recipientText()
{
    return {QStringLiteral("SELECT dbo.getsmsrecipient(?) AS RSPT"),
            QStringLiteral("SELECT getsmsrecipient(?) as \"RSPT\" FROM DUAL"),
            QStringLiteral("SELECT getsmsrecipient(?) as \"RSPT\" FROM DUAL")};
}
SqlText deleteAllocation() { return same(QStringLiteral("DELETE FROM KVS$POSTASKS_ALLOC WHERE KVS$TASKS_CODE = ?")); }
SqlText insertAllocation()
{
    return same(QStringLiteral("INSERT INTO KVS$POSTASKS_ALLOC(KVS$TASKS_CODE,ADMSITE_CODE) VALUES (?, ?)"));
}

} // namespace ErpStatements
