#include "processor/ProcessorSql.h"

namespace QOVAMessageProcessor {

namespace {
const QString PollBody = QStringLiteral(
    "A.*, B.NAME FROM SMS_MESSAGE_POOL_IN A, SMS_ACCOUNT B WHERE (A.RULESTAT = 0 OR A.AGENTSTAT = 0) "
    "AND A.ACCOUNT_ID = B.ID AND MSG_ALLRECVD =1");
}

SqlText ProcessorSql::pollMessages(qint32 batch)
{
    // Oldest first from a bound id, so that a pass moves past the rows an
    // earlier pass could not handle instead of taking them again.
    const QString n = QString::number(batch);
    const QString from = QStringLiteral(" AND A.ID > ?");
    const QString order = QStringLiteral(" ORDER BY A.ID");
    return SqlText{
        .sqlServer = QStringLiteral("SELECT TOP ") + n + u' ' + PollBody + from + order,
        .oracle = QStringLiteral("SELECT * FROM (SELECT ") + PollBody + from + order
                  + QStringLiteral(") WHERE ROWNUM < ") + QString::number(qint64(batch) + 1),
        .mySql = QStringLiteral("SELECT ") + PollBody + from + order + QStringLiteral(" LIMIT ") + n,
    };
}

SqlText ProcessorSql::queueMessage()
{
    const auto text = [](const char *date, const char *time) {
        return QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                              "CREATE_DATE, CREATE_TIME,SENDER_ADDRESS,ADDR_TON,ADDR_NPI) VALUES (?,?,?,?,?,")
               + QString::fromLatin1(date) + QStringLiteral(", ") + QString::fromLatin1(time)
               + QStringLiteral(",?,?,?)");
    };
    return SqlText{
        .sqlServer = text("CONVERT(VARCHAR(8), GETDATE(), 112)", "CONVERT(VARCHAR(8), GETDATE(), 108)"),
        .oracle = text("SYSDATE", "TO_CHAR(SYSDATE, 'HH24:MI:SS')"),
        .mySql = text("DATE_FORMAT(NOW(), '%Y%m%d')", "DATE_FORMAT(NOW() , '%T')"),
    };
}

SqlText ProcessorSql::insertUserMessage()
{
    return SqlText{
        .sqlServer = QStringLiteral(
            "INSERT INTO SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, ACCOUNTNAME, MESSAGE_FROM, "
            "CONTACTNAME, MESSAGE_TEXT, RECEIVE_DATE, RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?,CONVERT(VARCHAR(8),"
            "GETDATE(), 112), CONVERT(VARCHAR(8),GETDATE(), 108))"),
        .oracle = QStringLiteral(
            "INSERT INTO SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, ACCOUNTNAME, MESSAGE_FROM, "
            "CONTACTNAME, MESSAGE_TEXT, RECEIVE_DATE,RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?, SYSDATE, "
            "TO_CHAR(SYSDATE, 'HH24:MI:SS'))"),
        .mySql = QStringLiteral(
            "INSERT INTO SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, ACCOUNTNAME, MESSAGE_FROM, "
            "CONTACTNAME, MESSAGE_TEXT, RECEIVE_DATE, RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?, "
            "DATE_FORMAT(NOW(), '%Y%m%d'), DATE_FORMAT(NOW(), '%T'))"),
    };
}

QString ProcessorSql::setRuleStat() { return QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET RULESTAT = ? WHERE ID = ?"); }
QString ProcessorSql::setAgentStat() { return QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = ? WHERE ID = ?"); }
QString ProcessorSql::setAgentStatAccepted()
{
    return QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = ? WHERE ID = ? AND AGENTSTAT = 0");
}
QString ProcessorSql::deleteMessage() { return QStringLiteral("DELETE FROM SMS_MESSAGE_POOL_IN WHERE ID = ?"); }
QString ProcessorSql::contactName() { return QStringLiteral("SELECT FNAME FROM SMS_ABCONTACTS WHERE MOBILENO = ?"); }
QString ProcessorSql::senderAddresses()
{
    return QStringLiteral("SELECT ID , SOURCE_ADDR , DEST_ADDR_TON , DEST_ADDR_NPI FROM SMS_ACCOUNT");
}
QString ProcessorSql::serviceAccounts() { return QStringLiteral("SELECT * FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?"); }
QString ProcessorSql::rules() { return QStringLiteral("SELECT * FROM SMS_RULES WHERE ACTIVE = 1 AND DELETED = 0 ORDER BY PRIORITY"); }
QString ProcessorSql::users() { return QStringLiteral("SELECT * FROM SMS_USERS WHERE DELETED = 0"); }
QString ProcessorSql::accounts() { return QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0"); }
QString ProcessorSql::services() { return QStringLiteral("SELECT * FROM SMS_SERVICE WHERE DELETED = 0 AND DISABLED = 0"); }
QString ProcessorSql::serviceCommands()
{
    return QStringLiteral("SELECT * FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID IN (SELECT ID FROM SMS_SERVICE "
                          "WHERE DELETED = 0 AND DISABLED = 0)");
}
QString ProcessorSql::settings() { return QStringLiteral("SELECT * FROM SMS_SERVERSETTINGS"); }

} // namespace QOVAMessageProcessor
