#include "server/compose/MessageSelection.h"

#include "common/DBType.h"

namespace {

// The select list of a listing: the pieces before the number column that
// contact names may replace, the replacing text, the plain column, and the
// rest up to the end of the FROM.
struct ListingPieces {
    const char *head;
    const char *withNames;
    const char *withoutNames;
    const char *tail;
};

// SQL Server, Oracle, MySQL.
constexpr ListingPieces Outgoing[] = {
    {// sqlServer
        " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  , "
        " (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT, "
        " USER_ID  ,(SELECT NAME FROM SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME, "
        " AGENT_ID , JOB_ID , MESSAGE_TEXT , ",
        " ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " (RTRIM(ISNULL(COUNTRYCODE,''))+ RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO",
        " MESSAGE_TO ",
        " ,  MESSAGE_FROM  , "
        " (CASE MESSAGE_STATUS  "
        " WHEN 0  THEN 'Unsent' "
        " WHEN 1  THEN 'Ack Pending'  "
        " WHEN 2  THEN 'Failed' "
        " WHEN 3  THEN 'Successful'  "
        " WHEN 4  THEN 'Delivered'  "
        " WHEN 5  THEN 'Expired'  "
        " WHEN 6  THEN 'Deleted'"
        " WHEN 7  THEN 'Undeliverable' "
        " WHEN 8  THEN 'Accepted'  "
        " WHEN 9  THEN 'Unknown'  "
        " WHEN 10 THEN 'Rejected'  END) AS MESSAGE_STATUSTEXT , "
        " ERROR_CODE  ,TRY_COUNT ,   SENDER_ADDRESS , "
        " (CONVERT(VARCHAR(10) , SEND_DATE , 103) + ' ' + SEND_TIME) AS SENDDATETIME , "
        " (CONVERT(VARCHAR(10) , CREATE_DATE , 103) + ' ' + CREATE_TIME) AS CREATEDATETIME ,"
        " (CONVERT(VARCHAR(10),SCHEDULED_DATE , 103) + ' ' + SCHEDULED_TIME) AS SCHEDULEDDATETIME , "
        " CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  , "
        " SMS_MESSAGE_POOL.ADDR_NPI ,  PRIORITY , ACKREQD , FLASH ,CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL"},
    {// oracle
        " SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,"
        " (SELECT NAME FROM SMS_ACCOUNT "
        " WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) AS ACCOUNT, "
        " USER_ID ,(SELECT NAME FROM SMS_USERS "
        " WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME, "
        " AGENT_ID , JOB_ID , MESSAGE_TEXT , ",
        " NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " (RTRIM(NVL(COUNTRYCODE,'')) || RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO",
        " MESSAGE_TO ",
        ",  MESSAGE_FROM  , "
        " DECODE (MESSAGE_STATUS ,  0  , 'Unsent'  , "
        " 1  , 'Ack Pending' , "
        " 2  , 'Failed' , "
        " 3  , 'Successful' , "
        " 4  , 'Delivered' , "
        " 5  , 'Expired' , "
        " 6  , 'Deleted' , "
        " 7  , 'Undeliverable' , "
        " 8  , 'Accepted' , "
        " 9  , 'Unknown', "
        " 10 , 'Rejected') AS MESSAGE_STATUS , "
        " ERROR_CODE , TRY_COUNT , SENDER_ADDRESS , "
        " (TO_CHAR(SEND_DATE , 'DD/MM/YYYY') || ' ' || SEND_TIME) AS SENDDATETIME , "
        " (TO_CHAR(CREATE_DATE , 'DD/MM/YYYY') || ' ' || CREATE_TIME) AS CREATEDATETIME , "
        " (TO_CHAR(SCHEDULED_DATE ,'DD/MM/YYYY') || ' ' || SCHEDULED_TIME) AS SCHEDULEDDATETIME , "
        " CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  , "
        " SMS_MESSAGE_POOL.ADDR_NPI , PRIORITY , ACKREQD ,  "
        " FLASH ,CREDITS_USED FROM SMS_MESSAGE_POOL"},
    {// mySql
        "SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  , "
        " (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_MESSAGE_POOL.ACCOUNT_ID = SMS_ACCOUNT.ID) "
        " AS ACCOUNT, USER_ID  ,"
        " (SELECT NAME FROM SMS_USERS WHERE SMS_MESSAGE_POOL.USER_ID = SMS_USERS.ID) AS USERNAME, "
        " AGENT_ID , JOB_ID , MESSAGE_TEXT , ",
        " IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " CONCAT(RTRIM(IFNULL(COUNTRYCODE , ' ')) , MOBILENO)= MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO",
        " MESSAGE_TO ",
        " ,  MESSAGE_FROM  , "
        " (CASE MESSAGE_STATUS "
        " WHEN 0  THEN 'Unsent' "
        " WHEN 1  THEN 'Ack Pending'  "
        " WHEN 2  THEN 'Failed' "
        " WHEN 3  THEN 'Successful' "
        " WHEN 4  THEN 'Delivered' "
        " WHEN 5  THEN 'Expired' "
        " WHEN 6  THEN 'Deleted' "
        " WHEN 7  THEN 'Undeliverable' "
        " WHEN 8  THEN 'Accepted' "
        " WHEN 9  THEN 'Unknown' "
        " WHEN 10 THEN 'Rejected'  END) AS MESSAGE_STATUS , "
        " ERROR_CODE , TRY_COUNT , SENDER_ADDRESS , "
        " CONCAT(DATE_FORMAT(SEND_DATE , '%d/%m/%Y') , ' ' , SEND_TIME) AS SENDDATETIME , "
        " CONCAT(DATE_FORMAT(CREATE_DATE , '%d/%m/%Y') , ' ' , CREATE_TIME) AS CREATEDATETIME , "
        " CONCAT(DATE_FORMAT(SCHEDULED_DATE , '%d/%m/%Y') , ' ' , SCHEDULED_TIME) AS SCHEDULEDDATETIME , "
        " CUSTOM_ID , SMSC_ID , UNICODE , SMS_MESSAGE_POOL.ADDR_TON  ,  SMS_MESSAGE_POOL.ADDR_NPI , "
        " PRIORITY , ACKREQD , FLASH ,CREDITS_USED FROM SMS_MESSAGE_POOL"},
};

constexpr const char *IncomingHead =
        " Select ID , ACCOUNT_ID , "
        " (SELECT NAME FROM SMS_ACCOUNT WHERE SMS_ACCOUNT.ID = SMS_MESSAGE_POOL_IN.ACCOUNT_ID) "
        " AS ACCOUNTNAME , USER_ID ,"
        " (SELECT NAME FROM SMS_USERS WHERE SMS_USERS.ID = SMS_MESSAGE_POOL_IN.USER_ID) "
        " AS  USERNAME , MESSAGE_TEXT , ";

constexpr ListingPieces Incoming[] = {
    {IncomingHead, // sqlServer
        " ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " (RTRIM(ISNULL(COUNTRYCODE,'')) +  MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM",
        " MESSAGE_FROM ",
        " , MESSAGE_TO , "
        " (CONVERT(VARCHAR(10) , RECEIVE_DATE , 103) + ' ' + RECEIVE_TIME)  AS RECEIVEDDATETIME , "
        " (CASE RULESTAT "
        " WHEN -1 THEN 'Failed' "
        " WHEN 0  THEN 'Unprocessed' "
        " WHEN 1  THEN 'Under processing' "
        " WHEN 2  THEN 'Rule Processed' "
        " WHEN 3  THEN 'No Rules Matched'  "
        " WHEN 4  THEN 'No Rules Defined' "
        " END) AS RULESTAT , "
        " (SELECT CASE AGENTSTAT "
        " WHEN -1 THEN 'Failed' "
        " WHEN 0  THEN 'Unprocessed' "
        " WHEN 1  THEN 'Under processing' "
        " WHEN 2  THEN 'Processed' "
        " WHEN 3  THEN 'No Agents Matched' "
        " WHEN 4  THEN 'No Agents Defined' END) AS AGENTSTAT   "},
    {IncomingHead, // oracle
        " NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " (RTRIM(NVL(COUNTRYCODE,'')) || MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM",
        " MESSAGE_FROM ",
        " , MESSAGE_TO , "
        " (TO_CHAR(RECEIVE_DATE , 'DD/MM/YYYY') || ' ' || RECEIVE_TIME) AS RECEIVEDDATETIME , "
        " DECODE (RULESTAT  , "
        " -1  ,  'Failed', "
        "  0  , 'Unprocessed' , "
        "  1  , 'Under processing', "
        "  2  , 'Rule Processed' , "
        "  3  , 'No Rules Matched' , "
        "  4  , 'No Rules Defined') "
        "  AS RULESTAT , "
        " DECODE(AGENTSTAT, "
        " -1 , 'Failed' , "
        "  0 , 'Unprocessed' , "
        "  1 , 'Under processing' , "
        "  2 , 'Processed' ,"
        "  3 , 'No Agents Matched', "
        "  4 , 'No Agents Defined' ) AS AGENTSTAT   "},
    {IncomingHead, // mySql
        " IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE "
        " CONCAT(RTRIM(IFNULL(COUNTRYCODE , '')) , MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM",
        " MESSAGE_FROM ",
        ", MESSAGE_TO , "
        " CONCAT(DATE_FORMAT(RECEIVE_DATE , '%d/%m/%Y') , ' ' , RECEIVE_TIME)  AS RECEIVEDDATETIME , "
        " (CASE RULESTAT "
        " WHEN -1 THEN 'Failed' "
        " WHEN 0  THEN 'Unprocessed' "
        " WHEN 1  THEN 'Under processing' "
        " WHEN 2  THEN 'Rule Processed' "
        " WHEN 3  THEN 'No Rules Matched'  "
        " WHEN 4  THEN 'No Rules Defined' "
        " END) AS RULESTAT , "
        " (CASE AGENTSTAT "
        " WHEN -1 THEN 'Failed' "
        " WHEN 0  THEN 'Unprocessed' "
        " WHEN 1  THEN 'Under processing' "
        " WHEN 2  THEN 'Processed' "
        " WHEN 3  THEN 'No Agents Matched' "
        " WHEN 4  THEN 'No Agents Defined' END) AS AGENTSTAT   "},
};

constexpr auto IncomingFrom = " FROM SMS_MESSAGE_POOL_IN";

int dialectIndex(DBType::Dialect dialect)
{
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        return 0;
    case DBType::Dialect::Oracle:
        return 1;
    case DBType::Dialect::MySql:
        return 2;
    default:
        return -1;
    }
}

// One bound of the date range up to its comparison, the value then bound.
QString dateBound(DBType::Dialect dialect, bool incoming, bool lower, bool withTime, const QString &date,
                  const QString &time)
{
    const QString d = date;
    const QString t = time;
    const QString op = lower ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?");
    // the upper bounds without a time open with a blank, as do some with one
    const QString lead = lower ? QString() : QStringLiteral(" ");
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        if (withTime) {
            if (incoming)
                return lower ? QStringLiteral("RECEIVE_DATE + RECEIVE_TIME  >= ?")
                             : QStringLiteral(" RECEIVE_DATE  + RECEIVE_TIME <= ?");
            return d + QStringLiteral(" + ") + t + op;
        }
        return lead + QStringLiteral("CONVERT(VARCHAR(10),") + d + QStringLiteral(",112)") + op;
    case DBType::Dialect::Oracle:
        if (withTime)
            return QStringLiteral(" TO_CHAR(") + d + QStringLiteral(",'YYYYMMDD') || ' ' || ") + t + op;
        return lead + QStringLiteral("TO_CHAR(") + d + QStringLiteral(",'YYYYMMDD')") + op;
    case DBType::Dialect::MySql:
        if (withTime)
            return QStringLiteral(" CONCAT(DATE_FORMAT(") + d + QStringLiteral(",'%Y%m%d'),' ', ") + t + QStringLiteral(")") + op;
        return lead + QStringLiteral("DATE_FORMAT(") + d + QStringLiteral(",'%Y%m%d')") + op;
    default:
        return QString();
    }
}

QString datePart(const MessageSelection::Choices &c, QVariantList &values)
{
    const DBType::Dialect dialect = DBType::dialectOf(c.dbType);
    if (dialectIndex(dialect) < 0 || (c.fromDate.isEmpty() && c.toDate.isEmpty()))
        return QString();
    static const char *const dates[] = {"CREATE_DATE", "SCHEDULED_DATE", "SEND_DATE"};
    static const char *const times[] = {"CREATE_TIME", "SCHEDULED_TIME", "SEND_TIME"};
    const int kind = c.dateKind >= 0 && c.dateKind <= 2 ? c.dateKind : 0;
    const QString d = QString::fromLatin1(c.incoming ? "RECEIVE_DATE" : dates[kind]);
    const QString t = QString::fromLatin1(c.incoming ? "RECEIVE_TIME" : times[kind]);
    QStringList bounds;
    const auto bound = [&](bool lower, const QString &date, const QString &time) {
        const bool withTime = !time.isEmpty();
        bounds << dateBound(dialect, c.incoming, lower, withTime, d, t);
        values << (withTime ? date + QLatin1Char(' ') + time : date);
    };
    if (!c.fromDate.isEmpty())
        bound(true, c.fromDate, c.fromTime);
    if (!c.toDate.isEmpty())
        bound(false, c.toDate, c.toTime);
    return bounds.join(QStringLiteral(" AND "));
}

QString statePart(const MessageSelection::Choices &c)
{
    if (c.incoming)
        return QString();
    switch (c.state) {
    case MessageSelection::Successful:
        return QStringLiteral("MESSAGE_STATUS IN (3,4)");
    case MessageSelection::Unsent:
        return QStringLiteral("MESSAGE_STATUS = 0");
    case MessageSelection::Failed:
        return QStringLiteral("MESSAGE_STATUS = 2");
    case MessageSelection::AckPending:
        return QStringLiteral("MESSAGE_STATUS = 1");
    default:
        return QString();
    }
}

// "<opening>?,?)" with one mark a value.
template <typename T>
QString inList(const QString &opening, const QList<T> &items, QVariantList &values)
{
    QString text = opening;
    for (const T &item : items) {
        text += QStringLiteral("?,");
        values << QVariant::fromValue(item);
    }
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text + QLatin1Char(')');
}

} // namespace

QString MessageSelection::listing(bool incoming, const QString &dbType, bool contactNames)
{
    const int at = dialectIndex(DBType::dialectOf(dbType));
    if (at < 0)
        return QString();
    const ListingPieces &p = incoming ? Incoming[at] : Outgoing[at];
    QString text = QString::fromLatin1(p.head) + QString::fromLatin1(contactNames ? p.withNames : p.withoutNames)
                   + QString::fromLatin1(p.tail);
    if (incoming)
        text += QString::fromLatin1(IncomingFrom);
    return text;
}

QString MessageSelection::whereText(const Choices &c, QVariantList &values)
{
    QStringList parts;
    parts << datePart(c, values) << statePart(c);
    if (c.accountChoice == 1)
        parts << inList(QStringLiteral("ACCOUNT_ID IN ("), c.accountIds, values);
    if (c.userChoice == 1)
        parts << inList(QStringLiteral("USER_ID IN ("), c.userIds, values);
    if (!c.senders.isEmpty())
        parts << inList(c.incoming ? QStringLiteral("MESSAGE_FROM IN(") : QStringLiteral("SENDER_ADDRESS IN("),
                        c.senders, values);
    if (!c.recipients.isEmpty())
        parts << inList(QStringLiteral("MESSAGE_TO IN("), c.recipients, values);
    if (!c.word.isEmpty()) {
        parts << QStringLiteral(" MESSAGE_TEXT LIKE ?");
        values << (c.wordPosition == Anywhere ? QLatin1Char('%') + c.word + QLatin1Char('%') : c.word + QLatin1Char('%'));
    }

    const QString opening = QStringLiteral(" WHERE ");
    QString text = opening;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            text += part + QStringLiteral(" AND ");
    }
    if (text == opening)
        return QString();
    text.chop(5);
    return text;
}

MessageSelection::Statements MessageSelection::build(const Choices &choices)
{
    Statements s;
    const QString where = whereText(choices, s.values);
    s.listSql = listing(choices.incoming, choices.dbType, choices.contactNames) + where;
    s.countSql = (choices.incoming ? QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN")
                                   : QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL "))
                 + where;
    return s;
}
