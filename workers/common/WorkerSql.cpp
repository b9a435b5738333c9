#include "workers/common/WorkerSql.h"

#include <QStringList>

namespace {

// An event of an older try never overwrites a newer one, and a row failed in
// a try counts as one try on, so that no later event of that try lifts it.
const QString TryGuard = QStringLiteral("COALESCE(TRY_COUNT, 0) + CASE MESSAGE_STATUS WHEN 2 THEN 1 ELSE 0 END <= ?");

const QString DueCondition = QStringLiteral(
    "SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND ((MESSAGE_STATUS = 0) OR "
    "(MESSAGE_STATUS IN (1,2) AND TRY_COUNT < ?)) AND ((SCHEDULED_DATE IS NULL) OR ");

// Receive date and time from the database server's clock.
const SqlText ClockDate{QStringLiteral("CONVERT(VARCHAR(8) , GETDATE() , 112)"), QStringLiteral("SYSDATE"),
                        QStringLiteral("DATE_FORMAT(NOW() , '%Y%m%d')")};
const SqlText ClockTime{QStringLiteral("CONVERT(VARCHAR(8) , GETDATE() , 108)"),
                        QStringLiteral("TO_CHAR(SYSDATE , 'HH24:MI:SS')"), QStringLiteral("DATE_FORMAT(NOW() , '%T')")};

SqlText withClock(const QString &head, const QString &tail)
{
    auto one = [&](const QString &date, const QString &time) {
        return head + date + QStringLiteral(" , ") + time + tail;
    };
    return SqlText{one(ClockDate.sqlServer, ClockTime.sqlServer), one(ClockDate.oracle, ClockTime.oracle),
                   one(ClockDate.mySql, ClockTime.mySql)};
}

// A date bound as "yyyyMMdd" text between head and tail.
SqlText withBoundDate(const QString &head, const QString &tail)
{
    return SqlText{head + QStringLiteral("CONVERT(DATE, ?, 112)") + tail,
                   head + QStringLiteral("TO_DATE(?, 'YYYYMMDD')") + tail, head + QStringLiteral("?") + tail};
}

} // namespace

SqlText WorkerSql::selectDueMessages(int batchSize)
{
    const QString n = QString::number(batchSize);
    SqlText text;
    text.sqlServer = QStringLiteral("SELECT TOP ") + n + QStringLiteral(" * FROM ") + DueCondition
        + QStringLiteral("(SCHEDULED_DATE IS NOT NULL AND ((? > CONVERT(VARCHAR,SCHEDULED_DATE,112)) OR ")
        + QStringLiteral("(? = CONVERT(VARCHAR,SCHEDULED_DATE,112) AND ? >= SCHEDULED_TIME))))");
    text.oracle = QStringLiteral("SELECT * FROM ") + DueCondition
        + QStringLiteral("(SCHEDULED_DATE IS NOT NULL AND ((? > TO_CHAR(SCHEDULED_DATE,'YYYYMMDD')) OR ")
        + QStringLiteral("(? = TO_CHAR(SCHEDULED_DATE,'YYYYMMDD') AND ? >= SCHEDULED_TIME)))) AND ")
        + QStringLiteral("ROWNUM < ") + QString::number(qint64(batchSize) + 1);
    text.mySql = QStringLiteral("SELECT * FROM ") + DueCondition
        + QStringLiteral("(SCHEDULED_DATE IS NOT NULL AND ((? > DATE_FORMAT(SCHEDULED_DATE,'%Y%m%d')) OR ")
        + QStringLiteral("(? = DATE_FORMAT(SCHEDULED_DATE,'%Y%m%d') AND ? >= SCHEDULED_TIME)))) LIMIT ") + n;
    return text;
}

QString WorkerSql::updatePoolStatus(bool withSmscId)
{
    return QStringLiteral("UPDATE SMS_MESSAGE_POOL SET SEND_DATE = ?, ")
        + (withSmscId ? QStringLiteral("SEND_TIME = ?, MESSAGE_STATUS = ?, SMSC_ID = ?, ")
                      : QStringLiteral("SEND_TIME = ?, MESSAGE_STATUS = ?, "))
        + QStringLiteral("ERROR_CODE = ?, TRY_COUNT = ? WHERE ID = ? AND ") + TryGuard;
}

SqlText WorkerSql::updatePoolStatuses(int rows)
{
    // Rows that share every value but their SMSC id: one range of IDs on the
    // key, the SMSC id chosen per row.
    const int n = qMax(1, rows);
    QStringList whens;
    QStringList ids;
    for (int i = 0; i < n; ++i) {
        whens << QStringLiteral("WHEN ? THEN ?");
        ids << QStringLiteral("?");
    }
    const QString set = QStringLiteral(" SET SEND_DATE = ?, SEND_TIME = ?, MESSAGE_STATUS = ?, SMSC_ID = CASE ID ")
        + whens.join(QLatin1Char(' ')) + QStringLiteral(" END, ERROR_CODE = ?, TRY_COUNT = ? WHERE ID IN (")
        + ids.join(QStringLiteral(", ")) + QStringLiteral(") AND ") + TryGuard;
    const QString plain = QStringLiteral("UPDATE SMS_MESSAGE_POOL") + set;
    // On a small table MariaDB scans the whole key for a list of IDs and, in
    // a repeatable-read transaction, keeps every row it scanned locked: the
    // worker's other write connection would then wait for this one's commit
    // while this one waits for it. The hint keeps the locks on the named rows.
    return SqlText{.sqlServer = plain, .oracle = plain,
                   .mySql = QStringLiteral("UPDATE SMS_MESSAGE_POOL FORCE INDEX (PRIMARY)") + set};
}

QVariantList WorkerSql::updatePoolStatusesValues(const QList<QVariantList> &rows)
{
    // each row as the single form binds it: date, time, status, SMSC id,
    // error, tries, ID, guard; all but SMSC id and ID are the first row's
    QVariantList values;
    if (rows.isEmpty())
        return values;
    const QVariantList &first = rows.first();
    values.reserve(6 + 3 * rows.size());
    values << first[0] << first[1] << first[2];
    for (const QVariantList &row : rows)
        values << row[6] << row[3];
    values << first[4] << first[5];
    for (const QVariantList &row : rows)
        values << row[6];
    values << first[7];
    return values;
}

namespace {
const QString NotificationColumns = QStringLiteral(
    "SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, "
    "MESSAGE_FROM, MESSAGE_TEXT, CUSTOM_ID, AGENT_ID, RECEIVE_DATE, RECEIVE_TIME)");
const SqlText NotificationValues = withClock(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, "), QStringLiteral(")"));
// INSERT of `rows` value tuples into columns (a table and its column list).
SqlText multiRowInsert(const QString &columns, const SqlText &values, int rows)
{
    const int n = qMax(1, rows);
    const QString insert = QStringLiteral("INSERT INTO ") + columns + QStringLiteral(" VALUES ");
    QStringList sqlServer;
    QStringList mySql;
    QStringList oracle;
    for (int i = 0; i < n; ++i) {
        sqlServer << values.sqlServer;
        mySql << values.mySql;
        oracle << QStringLiteral("INTO ") + columns + QStringLiteral(" VALUES ") + values.oracle;
    }
    SqlText text;
    text.sqlServer = insert + sqlServer.join(QStringLiteral(", "));
    text.mySql = insert + mySql.join(QStringLiteral(", "));
    text.oracle = n == 1 ? insert + values.oracle
                         : QStringLiteral("INSERT ALL ") + oracle.join(QLatin1Char(' ')) + QStringLiteral(" SELECT * FROM DUAL");
    return text;
}
} // namespace

SqlText WorkerSql::insertUserNotification()
{
    return insertUserNotifications(1);
}

SqlText WorkerSql::insertUserNotifications(int rows)
{
    return multiRowInsert(NotificationColumns, NotificationValues, rows);
}

SqlText WorkerSql::insertIncoming(bool withMessageTo)
{
    return insertIncomings(withMessageTo, 1);
}

SqlText WorkerSql::insertIncomings(bool withMessageTo, int rows)
{
    const QString columns = withMessageTo
        ? QStringLiteral("SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, MESSAGE_TO, RECEIVE_DATE, "
                         "RECEIVE_TIME, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM, MSG_ALLRECVD)")
        : QStringLiteral("SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, RECEIVE_DATE, "
                         "RECEIVE_TIME, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM, MSG_ALLRECVD)");
    const SqlText values = withClock(withMessageTo ? QStringLiteral("(?, ?, ?, ?, ") : QStringLiteral("(?, ?, ?, "),
                                     QStringLiteral(", ?, ?, ?, ?)"));
    return multiRowInsert(columns, values, rows);
}

QString WorkerSql::updateAccountState()
{
    return QStringLiteral("UPDATE SMS_ACCOUNT SET STATE = ? WHERE ID = ?");
}

QString WorkerSql::selectAccount()
{
    return QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE ID = ?");
}

SqlText WorkerSql::selectParts()
{
    const QString columns = QStringLiteral("ID, MESSAGE_TO, MSG_SEQ_NUM, MESSAGE_TEXT, RECEIVE_DATE, RECEIVE_TIME, "
                                           "COMPLETED FROM SMS_MESSAGE_PARTS_IN");
    const QString key = QStringLiteral(" WHERE ACCOUNT_ID = ? AND MESSAGE_FROM = ? AND MSG_REF_NUM = ? "
                                       "AND MSG_TOTAL_SEQ = ? ORDER BY ID");
    return SqlText{QStringLiteral("SELECT ") + columns + QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") + key,
                   QStringLiteral("SELECT ") + columns + key + QStringLiteral(" FOR UPDATE"),
                   QStringLiteral("SELECT ") + columns + key + QStringLiteral(" FOR UPDATE")};
}

SqlText WorkerSql::insertPart()
{
    return withClock(QStringLiteral("INSERT INTO SMS_MESSAGE_PARTS_IN (ACCOUNT_ID, MESSAGE_FROM, MESSAGE_TO, "
                                    "MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM, MESSAGE_TEXT, RECEIVE_DATE, "
                                    "RECEIVE_TIME) VALUES (?, ?, ?, ?, ?, ?, ?, "),
                     QStringLiteral(")"));
}

QString WorkerSql::markPartsCompleted()
{
    return QStringLiteral("UPDATE SMS_MESSAGE_PARTS_IN SET COMPLETED = 1 WHERE ACCOUNT_ID = ? AND MESSAGE_FROM = ? "
                          "AND MSG_REF_NUM = ? AND MSG_TOTAL_SEQ = ?");
}

QString WorkerSql::deleteParts()
{
    return QStringLiteral("DELETE FROM SMS_MESSAGE_PARTS_IN WHERE ACCOUNT_ID = ? AND MESSAGE_FROM = ? "
                          "AND MSG_REF_NUM = ? AND MSG_TOTAL_SEQ = ?");
}

SqlText WorkerSql::insertJoined()
{
    const QString head = QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, "
                                        "MESSAGE_TO, RECEIVE_DATE, RECEIVE_TIME, MSG_REF_NUM, MSG_TOTAL_SEQ, "
                                        "MSG_SEQ_NUM, MSG_ALLRECVD) VALUES (?, ?, ?, ?, ");
    return withBoundDate(head, QStringLiteral(", ?, ?, ?, ?, ?)"));
}

SqlText WorkerSql::selectAgedParts()
{
    const QString head = QStringLiteral("SELECT ID, ACCOUNT_ID, MESSAGE_FROM, MESSAGE_TO, MSG_REF_NUM, MSG_TOTAL_SEQ, "
                                        "MSG_SEQ_NUM, MESSAGE_TEXT, RECEIVE_DATE, RECEIVE_TIME, COMPLETED FROM "
                                        "SMS_MESSAGE_PARTS_IN WHERE ACCOUNT_ID = ? AND RECEIVE_DATE <= ");
    return withBoundDate(head, QStringLiteral(" ORDER BY ID"));
}

QString WorkerSql::deletePart()
{
    return QStringLiteral("DELETE FROM SMS_MESSAGE_PARTS_IN WHERE ID = ?");
}

SqlText WorkerSql::selectClock()
{
    SqlText text = withClock(QStringLiteral("SELECT "), QString());
    text.oracle += QStringLiteral(" FROM DUAL");
    return text;
}

SqlText WorkerSql::checkConnection()
{
    return SqlText{QStringLiteral("SELECT 1"), QStringLiteral("SELECT 1 FROM DUAL"), QStringLiteral("SELECT 1")};
}

QString WorkerSql::countNotification()
{
    return QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE WHERE ID = ?");
}
