#include "common/ErrorRecord.h"
#include "server/compose/CleanupTransaction.h"
#include "server/compose/PurgeKinds.h"
#include "server/compose/PurgePlan.h"
#include "server/console/IBaseData.h"
#include "testing/db/TestDatabase.h"

#include <gtest/gtest.h>

using Direction = PurgeKinds::Direction;

TEST(PurgeKinds, KindsByOption)
{
    const struct {
        const char *code;
        std::optional<DbResultSet> (IBaseData::*list)();
        QStringList headers;
        const char *caption;
        bool outgoing;
        bool incoming;
    } expected[] = {
        {"US", &IBaseData::GetDeletedUserData, {"NAME"}, "&Purge selected User and all associated data", true, true},
        {"AC", &IBaseData::GetDeletedAccountData, {"Accounts", "Type"}, "&Purge selected Connection and all associated data", true, true},
        {"SV", &IBaseData::GetDeletedServiceData, {"Services"}, "&Purge selected Service and all associated data", true, false},
        {"RU", &IBaseData::GetDeletedRuleData, {"Rules"}, "&Purge selected Rule and all associated data", false, false},
    };
    for (int i = 0; i < 4; ++i) {
        const PurgeKinds::Kind *kind = PurgeKinds::at(i);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->code, QString::fromLatin1(expected[i].code));
        EXPECT_TRUE(kind->list == expected[i].list) << i;
        QStringList headers;
        for (const auto &h : kind->headers)
            headers << h.caption;
        EXPECT_EQ(headers, expected[i].headers);
        EXPECT_EQ(kind->caption, QString::fromLatin1(expected[i].caption));
        EXPECT_EQ(kind->outgoingGrid, expected[i].outgoing) << i;
        EXPECT_EQ(kind->incomingGrid, expected[i].incoming) << i;
        EXPECT_EQ(PurgeKinds::byCode(kind->code), kind);
    }
    EXPECT_DOUBLE_EQ(PurgeKinds::at(1)->headers.at(0).share, 0.65);
    EXPECT_DOUBLE_EQ(PurgeKinds::at(1)->headers.at(1).share, 0.3);
    EXPECT_EQ(PurgeKinds::at(4), nullptr);
    EXPECT_EQ(PurgeKinds::at(-1), nullptr);
    EXPECT_EQ(PurgeKinds::connectionTypeText("P"), QStringLiteral("GSM"));
    EXPECT_EQ(PurgeKinds::connectionTypeText("S"), QStringLiteral("SMPP"));
    EXPECT_EQ(PurgeKinds::connectionTypeText("H"), QStringLiteral("HTTP"));
    EXPECT_EQ(PurgeKinds::connectionTypeText("X"), QString());
}

TEST(PurgeKinds, PreviewStatements)
{
    const struct {
        const char *kind;
        Direction direction;
        const char *count;
        const char *filter;
    } cases[] = {
        {"US", Direction::Outgoing, "SELECT count(1) FROM SMS_MESSAGE_POOL WHERE USER_ID = ?", " WHERE USER_ID = ?"},
        {"AC", Direction::Outgoing, "SELECT count(1) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?", " WHERE ACCOUNT_ID = ?"},
        {"SV", Direction::Outgoing, "SELECT count(1) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?", " WHERE AGENT_ID = ?"},
        {"US", Direction::Incoming, "SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN WHERE USER_ID = ?", " WHERE USER_ID = ?"},
        {"AC", Direction::Incoming, "SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN WHERE ACCOUNT_ID = ?", " WHERE ACCOUNT_ID = ?"},
        {"SV", Direction::Incoming, "SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN", ""},
    };
    for (const auto &c : cases) {
        for (const char *dbType : {"SQL", "ORACLE", "MYSQL"}) {
            const auto p = PurgeKinds::previewSql(c.kind, c.direction, dbType);
            EXPECT_EQ(p.count, QString::fromLatin1(c.count)) << c.kind << dbType;
            EXPECT_TRUE(p.select.endsWith(QString::fromLatin1(c.direction == Direction::Outgoing ? "FROM SMS_MESSAGE_POOL"
                                                                                                   : "FROM SMS_MESSAGE_POOL_IN")
                                          + QString::fromLatin1(c.filter)))
                << c.kind << dbType << p.select.toStdString();
            EXPECT_EQ(p.bindsId, *c.filter != 0);
        }
    }
    const auto sql = PurgeKinds::previewSql("US", Direction::Outgoing, "SQL").select;
    EXPECT_TRUE(sql.startsWith(" SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT WHERE"));
    EXPECT_TRUE(sql.contains(") AS MESSAGE_STATUSTEXT ,  ERROR_CODE  ,TRY_COUNT"));
    EXPECT_TRUE(PurgeKinds::previewSql("US", Direction::Outgoing, "ORACLE").select.contains("'Rejected') AS MESSAGE_STATUS ,  ERROR_CODE"));
    EXPECT_TRUE(PurgeKinds::previewSql("AC", Direction::Incoming, "ORACLE").select.contains("(TO_CHAR(RECEIVE_DATE , 'DD/MM/YYYY') || ' ' || RECEIVE_TIME) AS RECEIVEDDATETIME"));
    EXPECT_TRUE(PurgeKinds::previewSql("RU", Direction::Outgoing, "MYSQL").count.isEmpty());
    EXPECT_EQ(PurgeKinds::previewSql("US", Direction::Outgoing, "FOXPRO").select, QStringLiteral(" WHERE USER_ID = ?"));
}

TEST(PurgePlan, StatementsInOrder)
{
    const struct {
        const char *kind;
        qint32 id;
        QStringList sql;
    } cases[] = {
        {"US", 12, {"DELETE FROM SMS_MESSAGE_POOL WHERE USER_ID = ?", "DELETE FROM SMS_MESSAGE_POOL_IN WHERE USER_ID = ?",
                    "DELETE FROM SMS_USERACCOUNT WHERE USER_ID = ?", "DELETE FROM SMS_USERS WHERE ID = ?"}},
        {"AC", 3, {"DELETE FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?", "DELETE FROM SMS_MESSAGE_POOL_IN WHERE ACCOUNT_ID = ?",
                   "DELETE FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?", "DELETE FROM SMS_SERVICEACCOUNT WHERE ACCOUNT_ID = ?",
                   "DELETE FROM SMS_ACCOUNT WHERE ID = ?"}},
        {"SV", 20, {"DELETE FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?", "DELETE FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?",
                    "DELETE FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?", "DELETE FROM SMS_SERVICE WHERE ID = ?"}},
        // an origin code: the composer's, rules' or jobs' messages stay
        {"SV", 9999, {"DELETE FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?",
                      "DELETE FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?", "DELETE FROM SMS_SERVICE WHERE ID = ?"}},
        {"SV", 9997, {"DELETE FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?",
                      "DELETE FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?", "DELETE FROM SMS_SERVICE WHERE ID = ?"}},
        {"RU", 4, {"DELETE FROM SMS_RULES WHERE ID = ?"}},
        {"JB", 4, {}},
    };
    for (const auto &c : cases) {
        const auto steps = PurgePlan::statements(c.kind, c.id);
        QStringList sql;
        for (const auto &step : steps) {
            sql << step.sql;
            EXPECT_EQ(step.rows, (QList<QVariantList>{{c.id}}));
        }
        EXPECT_EQ(sql, c.sql) << c.kind << c.id;
    }
}

namespace {

class CleanupTransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ID, USER_ID, MESSAGE_TEXT) VALUES (1, 5, 'a'), (2, 5, 'b'), (3, 6, 'c')"));
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, DELETED) VALUES (5, 'gone', 1)"));
    }

    int rows(const char *table) const { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    std::unique_ptr<TestDatabase> db;
};

} // namespace

TEST_F(CleanupTransactionTest, AllStatementsOrNone)
{
    // a refused delete in the last statement takes back the ones before it
    db->exec(QStringLiteral("CREATE TRIGGER TR_TEST_REFUSE BEFORE DELETE ON SMS_USERS FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'"));
    try {
        CleanupTransaction::run(db->connectionString(), PurgePlan::statements("US", 5));
        ADD_FAILURE() << "no error";
    } catch (const ErrorException &e) {
        EXPECT_TRUE(e.record().description.contains("refused by the test")) << e.what();
    }
    EXPECT_EQ(rows("SMS_MESSAGE_POOL"), 3);
    EXPECT_EQ(rows("SMS_USERS"), 1);

    db->exec(QStringLiteral("DROP TRIGGER TR_TEST_REFUSE"));
    CleanupTransaction::run(db->connectionString(), PurgePlan::statements("US", 5));
    EXPECT_EQ(rows("SMS_MESSAGE_POOL"), 1);
    EXPECT_EQ(rows("SMS_USERS"), 0);

    // several value rows of one statement
    CleanupTransaction::run(db->connectionString(), {{QStringLiteral("DELETE FROM SMS_MESSAGE_POOL WHERE ID = ?"), {{3}, {77}}}});
    EXPECT_EQ(rows("SMS_MESSAGE_POOL"), 0);

    EXPECT_THROW(CleanupTransaction::run(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p"), {}),
                 ErrorException);
}
