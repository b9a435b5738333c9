#include "server/compose/PurgePlan.h"

#include "server/compose/PurgeKinds.h"

QList<CleanupTransaction::Step> PurgePlan::statements(const QString &kind, qint32 id)
{
    QStringList sql;
    if (kind == QLatin1String("US")) {
        sql = {QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE USER_ID = ?"),
               QStringLiteral("DELETE FROM SMS_MESSAGE_POOL_IN WHERE USER_ID = ?"),
               QStringLiteral("DELETE FROM SMS_USERACCOUNT WHERE USER_ID = ?"),
               QStringLiteral("DELETE FROM SMS_USERS WHERE ID = ?")};
    } else if (kind == QLatin1String("AC")) {
        sql = {QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?"),
               QStringLiteral("DELETE FROM SMS_MESSAGE_POOL_IN WHERE ACCOUNT_ID = ?"),
               QStringLiteral("DELETE FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?"),
               QStringLiteral("DELETE FROM SMS_SERVICEACCOUNT WHERE ACCOUNT_ID = ?"),
               QStringLiteral("DELETE FROM SMS_ACCOUNT WHERE ID = ?")};
    } else if (kind == QLatin1String("SV")) {
        // the composer's, rules' and jobs' messages carry these codes too
        if (!PurgeKinds::isOriginCode(id))
            sql << QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?");
        sql << QStringLiteral("DELETE FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?")
            << QStringLiteral("DELETE FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?")
            << QStringLiteral("DELETE FROM SMS_SERVICE WHERE ID = ?");
    } else if (kind == QLatin1String("RU")) {
        sql << QStringLiteral("DELETE FROM SMS_RULES WHERE ID = ?");
    }
    QList<CleanupTransaction::Step> steps;
    for (const QString &statement : sql)
        steps.append({statement, {{id}}});
    return steps;
}
