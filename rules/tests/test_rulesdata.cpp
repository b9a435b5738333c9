#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "rules/RulesData.h"
#include "testing/db/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class RulesDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        m_db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        ASSERT_TRUE(m_connection.open(m_db->connectionString())) << m_connection.lastError().toStdString();
    }

    int addRule(const QString &name, int priority, int active = 1, int deleted = 0)
    {
        m_db->exec(QStringLiteral("INSERT INTO SMS_RULES (NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, ACTIONPARAM) "
                                  "VALUES (?, ?, ?, ?, '', '')"),
                   {name, priority, active, deleted});
        return m_db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_RULES")).toInt();
    }

    // id:priority of every row, live or not, by id.
    QStringList priorities() const
    {
        QStringList out;
        QSqlQuery q = m_db->exec(QStringLiteral("SELECT ID, PRIORITY FROM SMS_RULES ORDER BY ID"));
        while (q.next())
            out << q.value(0).toString() + u':' + q.value(1).toString();
        return out;
    }

    QStringList listed()
    {
        QStringList out;
        for (const auto &rule : RulesData(m_connection).rules())
            out << rule.name;
        return out;
    }

    std::unique_ptr<TestDatabase> m_db;
    DbConnection m_connection;
};

TEST_F(RulesDataTest, ListsLiveRulesInEvaluationOrderAndSwitchesThemAtOnce)
{
    const int b = addRule(QStringLiteral("b"), 2);
    const int a = addRule(QStringLiteral("a"), 1, 0);
    addRule(QStringLiteral("c"), 2);
    addRule(QStringLiteral("gone"), 0, 1, 1);
    EXPECT_EQ(listed(), QStringList({"a", "b", "c"}));

    RulesData data(m_connection);
    EXPECT_FALSE(data.rule(a)->active);
    data.setActive(a, true);
    data.setActive(b, false);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT ACTIVE FROM SMS_RULES WHERE ID = ?"), {a}).toInt(), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT ACTIVE FROM SMS_RULES WHERE ID = ?"), {b}).toInt(), 0);
    EXPECT_FALSE(data.rule(a + 3)); // the deleted one
}

TEST_F(RulesDataTest, MovesSwapPrioritiesWithTheNeighbour)
{
    const int first = addRule(QStringLiteral("first"), 10);
    addRule(QStringLiteral("second"), 20);
    const int third = addRule(QStringLiteral("third"), 30);
    RulesData data(m_connection);

    EXPECT_TRUE(data.move(third, RulesData::Direction::Up));
    EXPECT_EQ(priorities(), QStringList({"1:10", "2:30", "3:20"}));
    EXPECT_TRUE(data.move(first, RulesData::Direction::Down));
    EXPECT_EQ(listed(), QStringList({"third", "first", "second"}));

    // No neighbour that way: nothing written.
    EXPECT_FALSE(data.move(third, RulesData::Direction::Up));
    EXPECT_FALSE(data.move(2, RulesData::Direction::Down));
    EXPECT_EQ(priorities(), QStringList({"1:20", "2:30", "3:10"}));
}

TEST_F(RulesDataTest, TiedPrioritiesAreRenumberedInListOrderBeforeTheSwap)
{
    addRule(QStringLiteral("a"), 5);
    addRule(QStringLiteral("b"), 5);
    addRule(QStringLiteral("deleted"), 5, 1, 1);
    const int c = addRule(QStringLiteral("c"), 7);

    EXPECT_TRUE(RulesData(m_connection).move(c, RulesData::Direction::Up));
    EXPECT_EQ(priorities(), QStringList({"1:1", "2:3", "3:5", "4:2"}));
    EXPECT_EQ(listed(), QStringList({"a", "c", "b"}));
}

TEST_F(RulesDataTest, AFailingSecondUpdateRollsTheMoveBack)
{
    const int first = addRule(QStringLiteral("first"), 1);
    const int second = addRule(QStringLiteral("second"), 2);
    m_db->exec(QStringLiteral("CREATE TRIGGER REFUSE_SECOND BEFORE UPDATE ON SMS_RULES FOR EACH ROW "
                              "BEGIN IF NEW.ID = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END")
                   .arg(second));

    EXPECT_THROW(RulesData(m_connection).move(first, RulesData::Direction::Down), ErrorException);
    EXPECT_EQ(priorities(), QStringList({"1:1", "2:2"}));
    EXPECT_FALSE(m_connection.inTransaction());
}

TEST_F(RulesDataTest, ANewRuleComesAfterEveryLiveOne)
{
    RulesData data(m_connection);
    const RulesData::Values values{QStringLiteral("Night"), true, QStringLiteral("<ALLMESSAGES>YES</ALLMESSAGES>"),
                                   QStringLiteral("<IGNOREFURTHERRULES>YES</IGNOREFURTHERRULES>")};
    const int firstId = data.insert(values);
    QSqlQuery row = m_db->exec(
        QStringLiteral("SELECT NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, ACTIONPARAM FROM SMS_RULES WHERE ID = ?"),
        {firstId});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), values.name);
    EXPECT_EQ(row.value(1).toInt(), 1);
    EXPECT_EQ(row.value(2).toInt(), 1);
    EXPECT_EQ(row.value(3).toInt(), 0);
    EXPECT_EQ(row.value(4).toString(), values.queryParam);
    EXPECT_EQ(row.value(5).toString(), values.actionParam);

    addRule(QStringLiteral("deleted"), 50, 1, 1);
    addRule(QStringLiteral("seven"), 7, 0);
    const int next = data.insert(RulesData::Values{QStringLiteral("Off"), false, QString(), QString()});
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT PRIORITY FROM SMS_RULES WHERE ID = ?"), {next}).toInt(), 8);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT ACTIVE FROM SMS_RULES WHERE ID = ?"), {next}).toInt(), 0);
}

TEST_F(RulesDataTest, ANewRuleRenumbersWhenItsPriorityWouldPassEightDigits)
{
    addRule(QStringLiteral("a"), 3);
    addRule(QStringLiteral("top"), RulesData::MaxPriority);
    const int id = RulesData(m_connection).insert(RulesData::Values{QStringLiteral("new"), true, QString(), QString()});
    EXPECT_EQ(priorities(), QStringList({"1:1", "2:2", QString::number(id) + QStringLiteral(":3")}));
}

TEST_F(RulesDataTest, AnUpdateOfARuleDeletedMeanwhileChangesNothing)
{
    const int live = addRule(QStringLiteral("live"), 1);
    const int gone = addRule(QStringLiteral("gone"), 2, 1, 1);
    RulesData data(m_connection);
    const RulesData::Values values{QStringLiteral("renamed"), false, QStringLiteral("q"), QStringLiteral("a")};

    EXPECT_FALSE(data.update(gone, values));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NAME FROM SMS_RULES WHERE ID = ?"), {gone}).toString(), "gone");
    EXPECT_TRUE(data.update(live, values));
    EXPECT_TRUE(data.update(live, values)); // matched, though nothing changed
    const auto rule = data.rule(live);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->name, values.name);
    EXPECT_FALSE(rule->active);
    EXPECT_EQ(rule->queryParam, values.queryParam);
    EXPECT_EQ(rule->actionParam, values.actionParam);
}

TEST_F(RulesDataTest, OnlyLiveConnectionsBoundToSendCanSend)
{
    const struct {
        const char *name;
        QVariant bindMode;
        int deleted;
    } accounts[] = {
        {"Out", QStringLiteral("Transceiver"), 0}, {"In", QStringLiteral("Receiver"), 0},
        {"Lower", QStringLiteral("receiver"), 0},  {"Unset", QVariant(), 0},
        {"Gone", QStringLiteral("Transmitter"), 1}, {"Sender", QStringLiteral("Transmitter"), 0},
    };
    for (const auto &a : accounts)
        m_db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, BIND_MODE, DELETED) VALUES (?, 'S', ?, ?)"),
                   {QString::fromLatin1(a.name), a.bindMode, a.deleted});
    m_db->exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, DELETED) VALUES ('zoe', 0), ('adam', 0), ('old', 1)"));

    RulesData data(m_connection);
    QStringList seen;
    for (const auto &c : data.connections())
        seen << c.name + (c.sending ? QStringLiteral("+") : QString());
    EXPECT_EQ(seen, QStringList({"In", "Lower", "Out+", "Sender+", "Unset"}));
    QStringList users;
    for (const auto &u : data.users())
        users << u.name;
    EXPECT_EQ(users, QStringList({"adam", "zoe"}));
}

} // namespace
