#include "server/console/DeletionPlan.h"

#include "server/console/clsData.h"

QString DeletionPlan::loggedInStatement()
{
    return QStringLiteral("SELECT LOGGEDIN FROM SMS_USERS WHERE ID = ?");
}

QString DeletionPlan::allocationStatement()
{
    return QStringLiteral("SELECT * FROM KVS$POSTASKS_ALLOC WHERE KVS$TASKS_CODE = ?");
}

QString DeletionPlan::taskStatement()
{
    return QStringLiteral("SELECT B.*, A.NAME EVENT_NAME, A.SCHEDULE_TYPE FROM KVS$EVENTS A, KVS$TASKS B "
                          "WHERE A.CODE = B.KVS$EVENTS_CODE AND B.CODE = ?");
}

QString DeletionPlan::packageProcedure()
{
    return QStringLiteral("DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS");
}

DeletionPlan::DeletionPlan(const QString &nodeType, const QString &id)
{
    static const QStringList numbered{QStringLiteral("US"), QStringLiteral("AC"), QStringLiteral("SV"),
                                      QStringLiteral("RU"), QStringLiteral("JB"), QStringLiteral("RT")};
    if (nodeType == QLatin1String("RE")) {
        m_handled = true;
        refusals << Refusal{Check::Always, QStringLiteral("Remote Events are pre-configured by the Software Vendor. "
                                                          "Cannot delete Remote Events.")};
        return;
    }
    if (!numbered.contains(nodeType))
        return;
    m_handled = true;
    m_number = clsData::recordId(id);
    const QVariantList n{m_number};
    const auto run = [&](const char *sql) { statements << Statement{QString::fromLatin1(sql), n}; };
    const auto ask = [&](const char *text) { questions << Question{Ask::Always, QString::fromLatin1(text)}; };

    if (nodeType == QLatin1String("US")) {
        const QString loggedIn = QStringLiteral("The user you are trying to delete is currently logged in.");
        refusals << Refusal{Check::SystemUser, QStringLiteral("Cannot delete the SYSTEM user.")}
                 << Refusal{Check::CurrentUser, loggedIn} << Refusal{Check::LoggedInFlag, loggedIn};
        ask("Delete this User?");
        run("UPDATE SMS_USERS SET DELETED = 1 WHERE ID = ?");
    } else if (nodeType == QLatin1String("AC")) {
        refusals << Refusal{Check::Running,
                            QStringLiteral("ORVANTE Notification Server has detected that this Connection is currently "
                                           "in a running state. ")
                                + QStringLiteral("Please stop this Connection first in order to delete it from the "
                                                 "system.")};
        ask("Delete this Account?");
        run("UPDATE SMS_ACCOUNT SET DELETED = 1 WHERE ID = ?");
        run("DELETE FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?");
        run("DELETE FROM SMS_SERVICEACCOUNT WHERE ACCOUNT_ID = ?");
    } else if (nodeType == QLatin1String("SV")) {
        ask("Delete this Service?");
        run("UPDATE SMS_SERVICE SET DELETED = 1 WHERE ID = ?");
    } else if (nodeType == QLatin1String("RU")) {
        ask("Delete this Rule?");
        run("UPDATE SMS_RULES SET DELETED = 1 WHERE ID = ?");
    } else if (nodeType == QLatin1String("JB")) {
        refusals << Refusal{Check::Running,
                            QStringLiteral("ORVANTE XUB has detected that this Job is currently in a Running State. ")
                                + QStringLiteral("Please stop this Job first in order to delete it from the system.")};
        ask("Delete this Job?");
        run("DELETE FROM SMS_JOBS WHERE ID = ?");
    } else { // RT
        ask("Delete this Task?");
        questions << Question{Ask::WhenAllocated,
                              QStringLiteral("Current task is allocated to few sites. Are you still sure to delete?")};
        statements << Statement{packageProcedure(), {m_number, 1}, true, true};
        run("DELETE FROM KVS$TASK_FILTER_MULTIPLE WHERE KVS$TASK_FILTER_CODE IN "
            "(SELECT CODE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?)");
        run("DELETE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?");
        run("DELETE FROM KVS$TASK_RECIPIENTS WHERE KVS$TASKS_CODE = ?");
        run("DELETE FROM KVS$POSTASKS_ALLOC WHERE KVS$TASKS_CODE = ?");
        run("DELETE FROM KVS$POSTASKS WHERE KVS$TASKS_CODE = ?");
        run("DELETE FROM KVS$TASKS WHERE CODE = ?");
    }
}
