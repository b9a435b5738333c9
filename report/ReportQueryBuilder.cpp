#include "report/ReportQueryBuilder.h"

#include "util/TextReaders.h"

namespace {

// The listing texts, character for character as the result window's column
// layout expects them.
const QString outgoingSelectSqlServer = QStringLiteral(
    " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT WHERE "
    "SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT,  USER_ID  ,(SELECT NAME FROM "
    "SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , "
    "MESSAGE_TEXT ,  MESSAGE_TO  ,  SENDER_ADDRESS  ,  (CASE MESSAGE_STATUS   WHEN 0  THEN "
    "'Unsent'  WHEN 1  THEN 'Ack Pending'   WHEN 2  THEN 'Failed'  WHEN 3  THEN 'Successful'   "
    "WHEN 4  THEN 'Delivered'   WHEN 5  THEN 'Expired'   WHEN 6  THEN 'Deleted' WHEN 7  THEN "
    "'Undeliverable'  WHEN 8  THEN 'Accepted'   WHEN 9  THEN 'Unknown'   WHEN 10 THEN 'Rejected' "
    " END) AS MESSAGE_STATUSTEXT ,  ERROR_CODE  ,TRY_COUNT ,   SENDER_ADDRESS ,  "
    "(CONVERT(VARCHAR(10) , SEND_DATE , 103) + ' ' + SEND_TIME) AS SENDDATETIME ,  "
    "(CONVERT(VARCHAR(10) , CREATE_DATE , 103) + ' ' + CREATE_TIME) AS CREATEDATETIME , "
    "(CONVERT(VARCHAR(10),SCHEDULED_DATE , 103) + ' ' + SCHEDULED_TIME) AS SCHEDULEDDATETIME ,  "
    "CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI ,  "
    "PRIORITY , ACKREQD , FLASH ,CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL");

const QString outgoingSelectOracle = QStringLiteral(
    " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  , (SELECT NAME FROM SMS_ACCOUNT  WHERE "
    "SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT,  USER_ID ,(SELECT NAME FROM "
    "SMS_USERS  WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , "
    "MESSAGE_TEXT ,  MESSAGE_TO ,  SENDER_ADDRESS  ,  DECODE (MESSAGE_STATUS ,  0  , 'Unsent'  , "
    " 1  , 'Ack Pending' ,  2  , 'Failed' ,  3  , 'Successful' ,  4  , 'Delivered' ,  5  , "
    "'Expired' ,  6  , 'Deleted' ,  7  , 'Undeliverable' ,  8  , 'Accepted' ,  9  , 'Unknown',  "
    "10 , 'Rejected') AS MESSAGE_STATUSTEXT ,  ERROR_CODE , TRY_COUNT , SENDER_ADDRESS ,  "
    "(TO_CHAR(SEND_DATE , 'DD/MM/YYYY') || ' ' || SEND_TIME) AS SENDDATETIME ,  "
    "(TO_CHAR(CREATE_DATE , 'DD/MM/YYYY') || ' ' || CREATE_TIME) AS CREATEDATETIME ,  "
    "(TO_CHAR(SCHEDULED_DATE ,'DD/MM/YYYY') || ' ' || SCHEDULED_TIME) AS SCHEDULEDDATETIME ,  "
    "CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI , "
    "PRIORITY , ACKREQD ,   FLASH ,CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL");

const QString outgoingSelectMySql = QStringLiteral(
    "SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT WHERE "
    "SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID)  AS ACCOUNT, USER_ID  , (SELECT NAME FROM "
    "SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME,  AGENT_ID , JOB_ID , "
    "MESSAGE_TEXT ,  MESSAGE_TO  ,  SENDER_ADDRESS  ,  (CASE MESSAGE_STATUS  WHEN 0  THEN "
    "'Unsent'  WHEN 1  THEN 'Ack Pending'   WHEN 2  THEN 'Failed'  WHEN 3  THEN 'Successful'  "
    "WHEN 4  THEN 'Delivered'  WHEN 5  THEN 'Expired'  WHEN 6  THEN 'Deleted'  WHEN 7  THEN "
    "'Undeliverable'  WHEN 8  THEN 'Accepted'  WHEN 9  THEN 'Unknown'  WHEN 10 THEN 'Rejected'  "
    "END) AS MESSAGE_STATUSTEXT ,  ERROR_CODE , TRY_COUNT , SENDER_ADDRESS ,  "
    "CONCAT(DATE_FORMAT(SEND_DATE , '%d/%m/%Y') , ' ' , SEND_TIME) AS SENDDATETIME ,  "
    "CONCAT(DATE_FORMAT(CREATE_DATE , '%d/%m/%Y') , ' ' , CREATE_TIME) AS CREATEDATETIME ,  "
    "CONCAT(DATE_FORMAT(SCHEDULED_DATE , '%d/%m/%Y') , ' ' , SCHEDULED_TIME) AS "
    "SCHEDULEDDATETIME ,  CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  "
    "SMS_MESSAGE_POOL.ADDR_NPI ,  PRIORITY , ACKREQD , FLASH ,CREDITS_USED , MESSAGE_STATUS FROM "
    "SMS_MESSAGE_POOL");

const QString incomingSelectSqlServer = QStringLiteral(
    " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = "
    "SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS "
    "WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT ,  "
    "MESSAGE_FROM  , MESSAGE_TO ,  (CONVERT(VARCHAR(10) , RECEIVE_DATE , 103) + ' ' + "
    "RECEIVE_TIME)  AS RECEIVEDDATETIME ,  (CASE RULESTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN "
    "'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Rule Processed'  WHEN 3  THEN "
    "'No Rules Matched'   WHEN 4  THEN 'No Rules Defined'  END) AS RULESTAT ,  (SELECT CASE "
    "AGENTSTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under "
    "processing'  WHEN 2  THEN 'Processed'  WHEN 3  THEN 'No Agents Matched'  WHEN 4  THEN 'No "
    "Agents Defined' END) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN");

const QString incomingSelectOracle = QStringLiteral(
    " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = "
    "SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS "
    "WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT ,  "
    "MESSAGE_FROM  , MESSAGE_TO ,  (TO_CHAR(RECEIVE_DATE , 'DD/MM/YYYY') || ' ' || RECEIVE_TIME) "
    "AS RECEIVEDDATETIME ,  DECODE (RULESTAT  ,  -1  ,  'Failed',   0  , 'Unprocessed' ,   1  , "
    "'Under processing',   2  , 'Rule Processed' ,   3  , 'No Rules Matched' ,   4  , 'No Rules "
    "Defined')   AS RULESTAT ,  DECODE(AGENTSTAT,  -1 , 'Failed' ,   0 , 'Unprocessed' ,   1 , "
    "'Under processing' ,   2 , 'Processed' ,  3 , 'No Agents Matched',   4 , 'No Agents "
    "Defined' ) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN");

const QString incomingSelectMySql = QStringLiteral(
    " Select ID , ACCOUNT_ID ,  (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = "
    "SMS_MESSAGE_POOL_IN.ACCOUNT_ID)  AS ACCOUNTNAME , USER_ID , (SELECT NAME FROM SMS_USERS "
    "WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID)  AS  USERNAME , MESSAGE_TEXT ,  "
    "MESSAGE_FROM , MESSAGE_TO ,  CONCAT(DATE_FORMAT(RECEIVE_DATE , '%d/%m/%Y') , ' ' , "
    "RECEIVE_TIME)  AS RECEIVEDDATETIME ,  (CASE RULESTAT  WHEN -1 THEN 'Failed'  WHEN 0  THEN "
    "'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  THEN 'Rule Processed'  WHEN 3  THEN "
    "'No Rules Matched'   WHEN 4  THEN 'No Rules Defined'  END) AS RULESTAT ,  (CASE AGENTSTAT  "
    "WHEN -1 THEN 'Failed'  WHEN 0  THEN 'Unprocessed'  WHEN 1  THEN 'Under processing'  WHEN 2  "
    "THEN 'Processed'  WHEN 3  THEN 'No Agents Matched'  WHEN 4  THEN 'No Agents Defined' END) "
    "AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN");

const QString outgoingNamesSqlServer = QStringLiteral(
    " ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(ISNULL(COUNTRYCODE,''))+ "
    "RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO");

const QString outgoingNamesOracle = QStringLiteral(
    " NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(NVL(COUNTRYCODE,'')) || "
    "RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO");

const QString outgoingNamesMySql = QStringLiteral(
    " IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  CONCAT(RTRIM(IFNULL(COUNTRYCODE , ' "
    "')) , MOBILENO)= MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO");

const QString incomingNamesSqlServer = QStringLiteral(
    " ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(ISNULL(COUNTRYCODE,'')) +  "
    "MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM");

const QString incomingNamesOracle = QStringLiteral(
    " NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(NVL(COUNTRYCODE,'')) || MOBILENO) "
    "= MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM");

const QString incomingNamesMySql = QStringLiteral(
    " IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  CONCAT(RTRIM(IFNULL(COUNTRYCODE , "
    "'')) , MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM");

// A filter part and the values its "?" take.
struct Part {
    QString text;
    QVariantList values;
};

struct DateColumns {
    QString date;
    QString time;
};

DateColumns outgoingDateColumns(int dateType)
{
    switch (dateType) {
    case 1:
        return {QStringLiteral("SCHEDULED_DATE"), QStringLiteral("SCHEDULED_TIME")};
    case 2:
        return {QStringLiteral("SEND_DATE"), QStringLiteral("SEND_TIME")};
    default:
        return {QStringLiteral("CREATE_DATE"), QStringLiteral("CREATE_TIME")};
    }
}

// One bound of the date range; op is ">=" or "<=". Empty for an unknown dialect.
QString dateBound(DBType::Dialect dialect, bool incoming, const DateColumns &c, bool withTime, bool from)
{
    const QString op = from ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?");
    const QString lead = from ? QString() : QStringLiteral(" ");
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        if (withTime && incoming)
            return from ? QStringLiteral("RECEIVE_DATE + RECEIVE_TIME  >= ?")
                        : QStringLiteral(" RECEIVE_DATE  + RECEIVE_TIME <= ?");
        if (withTime)
            return c.date + QStringLiteral(" + ") + c.time + op;
        return lead + QStringLiteral("CONVERT(VARCHAR(10),") + c.date + QStringLiteral(",112)") + op;
    case DBType::Dialect::Oracle:
        if (withTime)
            return QStringLiteral(" TO_CHAR(") + c.date + QStringLiteral(",'YYYYMMDD') || ' ' || ") + c.time + op;
        return lead + QStringLiteral("TO_CHAR(") + c.date + QStringLiteral(",'YYYYMMDD')") + op;
    case DBType::Dialect::MySql:
        if (withTime)
            return QStringLiteral(" CONCAT(DATE_FORMAT(") + c.date + QStringLiteral(",'%Y%m%d'),' ', ") + c.time
                + QStringLiteral(")") + op;
        return lead + QStringLiteral("DATE_FORMAT(") + c.date + QStringLiteral(",'%Y%m%d')") + op;
    case DBType::Dialect::Other:
        break;
    }
    return QString();
}

Part dateRange(const ReportCriteria &c, DBType::Dialect dialect)
{
    const DateColumns columns = c.incoming ? DateColumns{QStringLiteral("RECEIVE_DATE"), QStringLiteral("RECEIVE_TIME")}
                                           : outgoingDateColumns(c.dateType);
    Part part;
    auto bound = [&](const QString &day, const QString &time, bool from) {
        if (day.isEmpty())
            return;
        const QString text = dateBound(dialect, c.incoming, columns, !time.isEmpty(), from);
        if (text.isEmpty())
            return;
        if (!part.text.isEmpty())
            part.text += QStringLiteral(" AND ");
        part.text += text;
        part.values << (time.isEmpty() ? day : day + u' ' + time);
    };
    bound(c.FromDateText, c.FromTimeText, true);
    bound(c.ToDateText, c.ToTimeText, false);
    return part;
}

Part statePart(const ReportCriteria &c)
{
    if (c.incoming)
        return {};
    switch (c.StateOption) {
    case 1:
        return {QStringLiteral("MESSAGE_STATUS IN (3,4)"), {}};
    case 2:
        return {QStringLiteral("MESSAGE_STATUS = 0"), {}};
    case 3:
        return {QStringLiteral("MESSAGE_STATUS = 2"), {}};
    case 4:
        return {QStringLiteral("MESSAGE_STATUS = 1"), {}};
    default:
        return {};
    }
}

Part idList(const QString &lead, const QList<qint32> &ids)
{
    Part part{lead, {}};
    for (qint32 id : ids) {
        part.text += QStringLiteral("?,");
        part.values << id;
    }
    part.text.chop(1);
    part.text += u')';
    return part;
}

Part numberList(const QString &lead, const QStringList &entries)
{
    if (entries.isEmpty())
        return {};
    Part part{lead, {}};
    for (const QString &entry : entries) {
        part.text += QStringLiteral("?,");
        part.values << entry;
    }
    part.text.chop(1);
    part.text += u')';
    return part;
}

Part wordPart(const ReportCriteria &c)
{
    if (c.word.isEmpty())
        return {};
    const QString pattern = c.searchWhere == 1 ? u'%' + c.word + u'%' : c.word + u'%';
    return {QStringLiteral(" MESSAGE_TEXT LIKE ?"), {pattern}};
}

} // namespace

QString ReportQueryBuilder::selectText(bool incoming, DBType::Dialect dialect, bool showNames)
{
    QString select;
    QString names;
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        select = incoming ? incomingSelectSqlServer : outgoingSelectSqlServer;
        names = incoming ? incomingNamesSqlServer : outgoingNamesSqlServer;
        break;
    case DBType::Dialect::Oracle:
        select = incoming ? incomingSelectOracle : outgoingSelectOracle;
        names = incoming ? incomingNamesOracle : outgoingNamesOracle;
        break;
    case DBType::Dialect::MySql:
        select = incoming ? incomingSelectMySql : outgoingSelectMySql;
        names = incoming ? incomingNamesMySql : outgoingNamesMySql;
        break;
    case DBType::Dialect::Other:
        return QString();
    }
    if (showNames)
        select.replace(incoming ? QStringLiteral(" MESSAGE_FROM ") : QStringLiteral(" MESSAGE_TO "), names);
    return select;
}

QString ReportQueryBuilder::filter(const ReportCriteria &c, DBType::Dialect dialect, QVariantList *values)
{
    QList<Part> parts;
    parts << dateRange(c, dialect) << statePart(c);
    if (c.AccountOption == 1)
        parts << idList(QStringLiteral("ACCOUNT_ID IN ("), c.checkedAccounts);
    if (c.UserOption == 1 && !c.incoming)
        parts << idList(QStringLiteral("USER_ID IN ("), c.checkedUsers);
    parts << numberList(c.incoming ? QStringLiteral("MESSAGE_FROM IN(") : QStringLiteral("SENDER_ADDRESS IN("),
                        c.FromNumbers)
          << numberList(QStringLiteral("MESSAGE_TO IN("), c.ToNumbers) << wordPart(c);

    QString text = QStringLiteral(" WHERE ");
    bool any = false;
    for (const Part &part : parts) {
        if (TextReaders::trimBlanks(part.text).isEmpty())
            continue;
        text += part.text + QStringLiteral(" AND ");
        *values << part.values;
        any = true;
    }
    if (!any)
        return QString();
    text.chop(5);
    return text;
}

ReportQueries ReportQueryBuilder::build(const ReportCriteria &criteria, const QString &dbType)
{
    const DBType::Dialect dialect = DBType::dialectOf(dbType);
    QVariantList values;
    const QString where = filter(criteria, dialect, &values);
    ReportQueries queries;
    queries.ReportIncoming = criteria.incoming;
    queries.ReportSQL = {selectText(criteria.incoming, dialect, criteria.showNames) + where
                             + QStringLiteral(" ORDER BY ID DESC"),
                         values};
    if (criteria.incoming) {
        queries.ReportSQLCount = {QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN") + where, values};
    } else {
        queries.ReportSQLCount = {QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL ") + where, values};
        queries.SqlStatusCount = {QStringLiteral("SELECT MESSAGE_STATUS , COUNT(1)  FROM SMS_MESSAGE_POOL ") + where
                                      + QStringLiteral(" GROUP BY MESSAGE_STATUS"),
                                  values};
    }
    return queries;
}
