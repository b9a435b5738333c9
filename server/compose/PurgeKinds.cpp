#include "server/compose/PurgeKinds.h"

#include "common/DBType.h"
#include "platform/db/SqlText.h"
#include "server/console/IBaseData.h"

#include <array>

namespace {

const SqlText OutgoingSelect{
    .sqlServer = QStringLiteral(
        " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT,  USER_ID  ,(SELECT NAME FROM SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , MESSAGE_TEXT , MESSAGE_TO ,  MESSAGE_FROM  ,  (CASE MESSAGE_STATUS   WHEN 0  THEN 'Unsent'  WHEN 1  THEN 'Ack Pending'   WHEN 2  THEN 'Failed'  WHEN 3  THEN 'Successful'   WHEN 4  THEN 'Delivered'   WHEN 5  THEN 'Expired'   WHEN 6  THEN 'Deleted' WHEN 7  THEN 'Undeliverable'  WHEN 8  THEN 'Accepted'   WHEN 9  THEN 'Unknown'   WHEN 10 THEN 'Rejected'  END) AS MESSAGE_STATUSTEXT ,  ERROR_CODE  ,TRY_COUNT ,   SENDER_ADDRESS ,  (CONVERT(VARCHAR(10) , SEND_DATE , 103) + ' ' + SEND_TIME) AS SENDDATETIME ,  (CONVERT(VARCHAR(10) , CREATE_DATE , 103) + ' ' + CREATE_TIME) AS CREATEDATETIME , (CONVERT(VARCHAR(10),SCHEDULED_DATE , 103) + ' ' + SCHEDULED_TIME) AS SCHEDULEDDATETIME ,  CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI ,  PRIORITY , ACKREQD , FLASH ,CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL"),
    .oracle = QStringLiteral(
        " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  , (SELECT NAME FROM SMS_ACCOUNT  WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT,  USER_ID ,(SELECT NAME FROM SMS_USERS  WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , MESSAGE_TEXT , MESSAGE_TO ,  MESSAGE_FROM  ,  DECODE (MESSAGE_STATUS ,  0  , 'Unsent'  ,  1  , 'Ack Pending' ,  2  , 'Failed' ,  3  , 'Successful' ,  4  , 'Delivered' ,  5  , 'Expired' ,  6  , 'Deleted' ,  7  , 'Undeliverable' ,  8  , 'Accepted' ,  9  , 'Unknown',  10 , 'Rejected') AS MESSAGE_STATUS ,  ERROR_CODE , TRY_COUNT , SENDER_ADDRESS ,  (TO_CHAR(SEND_DATE , 'DD/MM/YYYY') || ' ' || SEND_TIME) AS SENDDATETIME ,  (TO_CHAR(CREATE_DATE , 'DD/MM/YYYY') || ' ' || CREATE_TIME) AS CREATEDATETIME ,  (TO_CHAR(SCHEDULED_DATE ,'DD/MM/YYYY') || ' ' || SCHEDULED_TIME) AS SCHEDULEDDATETIME ,  CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI , PRIORITY , ACKREQD ,   FLASH ,CREDITS_USED FROM SMS_MESSAGE_POOL"),
    .mySql = QStringLiteral(
        "SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID)  AS ACCOUNT, USER_ID  , (SELECT NAME FROM SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , MESSAGE_TEXT , MESSAGE_TO ,  MESSAGE_FROM  ,  (CASE MESSAGE_STATUS  WHEN 0  THEN 'Unsent'  WHEN 1  THEN 'Ack Pending'   WHEN 2  THEN 'Failed'  WHEN 3  THEN 'Successful'  WHEN 4  THEN 'Delivered'  WHEN 5  THEN 'Expired'  WHEN 6  THEN 'Deleted'  WHEN 7  THEN 'Undeliverable'  WHEN 8  THEN 'Accepted'  WHEN 9  THEN 'Unknown'  WHEN 10 THEN 'Rejected'  END) AS MESSAGE_STATUS ,  ERROR_CODE , TRY_COUNT , SENDER_ADDRESS ,  CONCAT(DATE_FORMAT(SEND_DATE , '%d/%m/%Y') , ' ' , SEND_TIME) AS SENDDATETIME ,  CONCAT(DATE_FORMAT(CREATE_DATE , '%d/%m/%Y') , ' ' , CREATE_TIME) AS CREATEDATETIME ,  CONCAT(DATE_FORMAT(SCHEDULED_DATE , '%d/%m/%Y') , ' ' , SCHEDULED_TIME) AS SCHEDULEDDATETIME ,  CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI ,  PRIORITY , ACKREQD , FLASH ,CREDITS_USED FROM SMS_MESSAGE_POOL"),
};

const SqlText IncomingSelect{
    .sqlServer = QStringLiteral(
        " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT , MESSAGE_FROM , MESSAGE_TO ,  (CONVERT(VARCHAR(10) , RECEIVE_DATE , 103) + ' ' + RECEIVE_TIME)  AS RECEIVEDDATETIME ,  (CASE RULESTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Rule Processed'  WHEN 3  THEN 'No Rules Matched'   WHEN 4  THEN 'No Rules Defined'  END) AS RULESTAT ,  (SELECT CASE AGENTSTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Processed'  WHEN 3  THEN 'No Agents Matched'  WHEN 4  THEN 'No Agents Defined' END) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN"),
    .oracle = QStringLiteral(
        " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT , MESSAGE_FROM , MESSAGE_TO ,  (TO_CHAR(RECEIVE_DATE , 'DD/MM/YYYY') || ' ' || RECEIVE_TIME) AS RECEIVEDDATETIME ,  DECODE (RULESTAT  ,  -1  ,  'Failed',   0  , 'Unprocessed' ,   1  , 'Under processing',   2  , 'Rule Processed' ,   3  , 'No Rules Matched' ,   4  , 'No Rules Defined')   AS RULESTAT ,  DECODE(AGENTSTAT,  -1 , 'Failed' ,   0 , 'Unprocessed' ,   1 , 'Under processing' ,   2 , 'Processed' ,  3 , 'No Agents Matched',   4 , 'No Agents Defined' ) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN"),
    .mySql = QStringLiteral(
        " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT , MESSAGE_FROM , MESSAGE_TO ,  CONCAT(DATE_FORMAT(RECEIVE_DATE , '%d/%m/%Y') , ' ' , RECEIVE_TIME)  AS RECEIVEDDATETIME ,  (CASE RULESTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Rule Processed'  WHEN 3  THEN 'No Rules Matched'   WHEN 4  THEN 'No Rules Defined'  END) AS RULESTAT ,  (CASE AGENTSTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Processed'  WHEN 3  THEN 'No Agents Matched'  WHEN 4  THEN 'No Agents Defined' END) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN"),
};

const std::array<PurgeKinds::Kind, 4> &kinds()
{
    static const std::array<PurgeKinds::Kind, 4> table{{
        {QStringLiteral("US"), &IBaseData::GetDeletedUserData, {{QStringLiteral("NAME"), 0}},
         QStringLiteral("&Purge selected User and all associated data"), true, true},
        {QStringLiteral("AC"), &IBaseData::GetDeletedAccountData,
         {{QStringLiteral("Accounts"), 0.65}, {QStringLiteral("Type"), 0.3}},
         QStringLiteral("&Purge selected Connection and all associated data"), true, true},
        {QStringLiteral("SV"), &IBaseData::GetDeletedServiceData, {{QStringLiteral("Services"), 0}},
         QStringLiteral("&Purge selected Service and all associated data"), true, false},
        {QStringLiteral("RU"), &IBaseData::GetDeletedRuleData, {{QStringLiteral("Rules"), 0}},
         QStringLiteral("&Purge selected Rule and all associated data"), false, false},
    }};
    return table;
}

// The column a kind's messages name it by.
QString filterColumn(const QString &kind)
{
    if (kind == QLatin1String("US"))
        return QStringLiteral("USER_ID");
    if (kind == QLatin1String("AC"))
        return QStringLiteral("ACCOUNT_ID");
    if (kind == QLatin1String("SV"))
        return QStringLiteral("AGENT_ID");
    return QString();
}

} // namespace

const PurgeKinds::Kind *PurgeKinds::at(int index)
{
    return index >= 0 && index < int(kinds().size()) ? &kinds()[index] : nullptr;
}

const PurgeKinds::Kind *PurgeKinds::byCode(const QString &code)
{
    for (const Kind &kind : kinds()) {
        if (kind.code == code)
            return &kind;
    }
    return nullptr;
}

QString PurgeKinds::connectionTypeText(const QString &type)
{
    if (type == QLatin1String("P"))
        return QStringLiteral("GSM");
    if (type == QLatin1String("S"))
        return QStringLiteral("SMPP");
    if (type == QLatin1String("H"))
        return QStringLiteral("HTTP");
    return QString();
}

PurgeKinds::Preview PurgeKinds::previewSql(const QString &kind, Direction direction, const QString &dbType)
{
    const QString column = filterColumn(kind);
    Preview preview;
    if (direction == Direction::Outgoing) {
        if (column.isEmpty())
            return preview;
        preview.count = QStringLiteral("SELECT count(1) FROM SMS_MESSAGE_POOL WHERE ") + column + QStringLiteral(" = ?");
        preview.select = OutgoingSelect.forWord(dbType) + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
        preview.bindsId = true;
        return preview;
    }
    preview.count = QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN");
    preview.select = IncomingSelect.forWord(dbType);
    if (kind == QLatin1String("US") || kind == QLatin1String("AC")) {
        const QString filter = QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?");
        preview.count += filter;
        preview.select += filter;
        preview.bindsId = true;
    }
    return preview;
}
