#include "platform/db/DbCommand.h"
#include "workers/common/WorkerSql.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkerSql, DueSelectInTheThreeDialects)
{
    const SqlText t = WorkerSql::selectDueMessages(25);
    EXPECT_EQ(t.sqlServer,
              QStringLiteral("SELECT TOP 25 * FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND ((MESSAGE_STATUS = 0) OR "
                             "(MESSAGE_STATUS IN (1,2) AND TRY_COUNT < ?)) AND ((SCHEDULED_DATE IS NULL) OR "
                             "(SCHEDULED_DATE IS NOT NULL AND ((? > CONVERT(VARCHAR,SCHEDULED_DATE,112)) OR "
                             "(? = CONVERT(VARCHAR,SCHEDULED_DATE,112) AND ? >= SCHEDULED_TIME))))"));
    EXPECT_EQ(t.oracle,
              QStringLiteral("SELECT * FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND ((MESSAGE_STATUS = 0) OR "
                             "(MESSAGE_STATUS IN (1,2) AND TRY_COUNT < ?)) AND ((SCHEDULED_DATE IS NULL) OR "
                             "(SCHEDULED_DATE IS NOT NULL AND ((? > TO_CHAR(SCHEDULED_DATE,'YYYYMMDD')) OR "
                             "(? = TO_CHAR(SCHEDULED_DATE,'YYYYMMDD') AND ? >= SCHEDULED_TIME)))) AND ROWNUM < 26"));
    EXPECT_TRUE(t.mySql.endsWith(QStringLiteral("AND ? >= SCHEDULED_TIME)))) LIMIT 25")));
    for (const QString &s : {t.sqlServer, t.oracle, t.mySql})
        EXPECT_EQ(DbCommand::countPlaceholders(s), 5);
}

TEST(WorkerSql, StatementsAndTheirParameters)
{
    EXPECT_EQ(WorkerSql::updatePoolStatus(true),
              QStringLiteral("UPDATE SMS_MESSAGE_POOL SET SEND_DATE = ?, SEND_TIME = ?, MESSAGE_STATUS = ?, SMSC_ID = ?, "
                             "ERROR_CODE = ?, TRY_COUNT = ? WHERE ID = ? AND COALESCE(TRY_COUNT, 0) + CASE "
                             "MESSAGE_STATUS WHEN 2 THEN 1 ELSE 0 END <= ?"));
    EXPECT_EQ(DbCommand::countPlaceholders(WorkerSql::updatePoolStatus(false)), 7);
    const SqlText note = WorkerSql::insertUserNotification();
    EXPECT_EQ(note.sqlServer,
              QStringLiteral("INSERT INTO SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, MESSAGE_FROM, "
                             "MESSAGE_TEXT, CUSTOM_ID, AGENT_ID, RECEIVE_DATE, RECEIVE_TIME) VALUES (?, ?, ?, ?, ?, ?, "
                             "?, ?, CONVERT(VARCHAR(8) , GETDATE() , 112) , CONVERT(VARCHAR(8) , GETDATE() , 108))"));
    EXPECT_TRUE(note.oracle.endsWith(QStringLiteral("?, SYSDATE , TO_CHAR(SYSDATE , 'HH24:MI:SS'))")));
    const SqlText in = WorkerSql::insertIncoming(true);
    EXPECT_EQ(in.oracle,
              QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, MESSAGE_TO, "
                             "RECEIVE_DATE, RECEIVE_TIME, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM, MSG_ALLRECVD) VALUES "
                             "(?, ?, ?, ?, SYSDATE , TO_CHAR(SYSDATE , 'HH24:MI:SS'), ?, ?, ?, ?)"));
    EXPECT_EQ(DbCommand::countPlaceholders(WorkerSql::insertIncoming(false).sqlServer), 7);
    const SqlText parts = WorkerSql::selectParts();
    EXPECT_TRUE(parts.sqlServer.contains(QStringLiteral("WITH (UPDLOCK, HOLDLOCK)")));
    EXPECT_TRUE(parts.oracle.endsWith(QStringLiteral(" FOR UPDATE")));
    EXPECT_EQ(WorkerSql::insertJoined().oracle.count(QStringLiteral("TO_DATE(?, 'YYYYMMDD')")), 1);
    for (const SqlText &t : {parts, WorkerSql::insertPart(), WorkerSql::insertJoined(), WorkerSql::selectAgedParts(),
                             WorkerSql::selectClock()}) {
        EXPECT_EQ(DbCommand::countPlaceholders(t.sqlServer), DbCommand::countPlaceholders(t.mySql));
        EXPECT_EQ(DbCommand::countPlaceholders(t.oracle), DbCommand::countPlaceholders(t.mySql));
    }
}

} // namespace
