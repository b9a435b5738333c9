#include "processor/ProcessorSql.h"

#include <gtest/gtest.h>

using namespace QOVAMessageProcessor;

namespace {

const QString Body = QStringLiteral(
    "A.*, B.NAME FROM SMS_MESSAGE_POOL_IN A, SMS_ACCOUNT B WHERE (A.RULESTAT = 0 OR A.AGENTSTAT = 0) "
    "AND A.ACCOUNT_ID = B.ID AND MSG_ALLRECVD =1");

TEST(ProcessorSql, PollPerDialectAndBatch)
{
    const struct {
        qint32 batch;
        const char *sql;
        const char *oracleTail;
        const char *limit;
    } cases[] = {{25, "SELECT TOP 25 ", ") WHERE ROWNUM < 26", " LIMIT 25"}, {50, "SELECT TOP 50 ", ") WHERE ROWNUM < 51", " LIMIT 50"}};
    const QString ordered = Body + QStringLiteral(" AND A.ID > ? ORDER BY A.ID");
    for (const auto &c : cases) {
        const SqlText poll = ProcessorSql::pollMessages(c.batch);
        EXPECT_EQ(poll.forWord(QStringLiteral("SQL")), QString::fromLatin1(c.sql) + ordered);
        EXPECT_EQ(poll.forWord(QStringLiteral("ORACLE")),
                  QStringLiteral("SELECT * FROM (SELECT ") + ordered + QString::fromLatin1(c.oracleTail));
        EXPECT_EQ(poll.forWord(QStringLiteral("mysql")), QStringLiteral("SELECT ") + ordered + QString::fromLatin1(c.limit));
        EXPECT_TRUE(poll.forWord(QStringLiteral("FOXPRO")).isEmpty());
        EXPECT_FALSE(poll.forWord(QStringLiteral("MYSQL")).contains(QStringLiteral("<=")));
    }
}

TEST(ProcessorSql, InsertsPerDialect)
{
    const SqlText queue = ProcessorSql::queueMessage();
    EXPECT_EQ(queue.forWord(QStringLiteral("SQL")),
              "INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, CREATE_DATE, "
              "CREATE_TIME,SENDER_ADDRESS,ADDR_TON,ADDR_NPI) VALUES (?,?,?,?,?,CONVERT(VARCHAR(8), GETDATE(), 112), "
              "CONVERT(VARCHAR(8), GETDATE(), 108),?,?,?)");
    EXPECT_EQ(queue.forWord(QStringLiteral("ORACLE")),
              "INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, CREATE_DATE, "
              "CREATE_TIME,SENDER_ADDRESS,ADDR_TON,ADDR_NPI) VALUES (?,?,?,?,?,SYSDATE, TO_CHAR(SYSDATE, 'HH24:MI:SS'),?,?,?)");
    EXPECT_EQ(queue.forWord(QStringLiteral("MYSQL")),
              "INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, CREATE_DATE, "
              "CREATE_TIME,SENDER_ADDRESS,ADDR_TON,ADDR_NPI) VALUES (?,?,?,?,?,DATE_FORMAT(NOW(), '%Y%m%d'), "
              "DATE_FORMAT(NOW() , '%T'),?,?,?)");

    const SqlText inbox = ProcessorSql::insertUserMessage();
    const QString head = QStringLiteral("INSERT INTO SMS_USERMESSAGE (MESSAGE_ID, TYPE, USER_ID, ACCOUNT_ID, ACCOUNTNAME, "
                                        "MESSAGE_FROM, CONTACTNAME, MESSAGE_TEXT, ");
    EXPECT_EQ(inbox.forWord(QStringLiteral("SQL")),
              head + "RECEIVE_DATE, RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?,CONVERT(VARCHAR(8),GETDATE(), 112), "
                     "CONVERT(VARCHAR(8),GETDATE(), 108))");
    EXPECT_EQ(inbox.forWord(QStringLiteral("ORACLE")),
              head + "RECEIVE_DATE,RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?, SYSDATE, TO_CHAR(SYSDATE, 'HH24:MI:SS'))");
    EXPECT_EQ(inbox.forWord(QStringLiteral("MYSQL")),
              head + "RECEIVE_DATE, RECEIVE_TIME) VALUES (?,?,?,?,?,?,?,?, DATE_FORMAT(NOW(), '%Y%m%d'), "
                     "DATE_FORMAT(NOW(), '%T'))");
}

TEST(ProcessorSql, CommonStatements)
{
    EXPECT_EQ(ProcessorSql::setRuleStat(), "UPDATE SMS_MESSAGE_POOL_IN SET RULESTAT = ? WHERE ID = ?");
    EXPECT_EQ(ProcessorSql::setAgentStat(), "UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = ? WHERE ID = ?");
    EXPECT_EQ(ProcessorSql::setAgentStatAccepted(),
              "UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = ? WHERE ID = ? AND AGENTSTAT = 0");
    EXPECT_EQ(ProcessorSql::deleteMessage(), "DELETE FROM SMS_MESSAGE_POOL_IN WHERE ID = ?");
    EXPECT_EQ(ProcessorSql::contactName(), "SELECT FNAME FROM SMS_ABCONTACTS WHERE MOBILENO = ?");
}

} // namespace
