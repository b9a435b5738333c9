#include "ReportFixture.h"

#include "platform/db/DbConnection.h"
#include "report/ReportQueryBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ReportQueriesLiveTest : public ::testing::Test
{
protected:
    void open(const TestDatabase &db)
    {
        fillReportFixture(db);
        ASSERT_TRUE(m_connection.open(db.connectionString())) << m_connection.lastError().toStdString();
    }

    DbResultSet run(const ReportQuery &query)
    {
        std::optional<DbResultSet> rows = m_connection.query(query.sql, query.values);
        EXPECT_TRUE(rows) << m_connection.lastError().toStdString() << "\n" << query.sql.toStdString();
        return rows.value_or(DbResultSet());
    }

    // The ids the listing selects, in its order; the count agrees with it.
    QList<int> ids(const ReportCriteria &criteria)
    {
        const ReportQueries q = ReportQueryBuilder::build(criteria, QStringLiteral("MYSQL"));
        DbResultSet rows = run(q.ReportSQL);
        QList<int> out;
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
            out << rows.value(0).toInt();
        DbResultSet count = run(q.ReportSQLCount);
        EXPECT_EQ(count.value(0).toInt(), out.size());
        if (!criteria.incoming) {
            DbResultSet states = run(q.SqlStatusCount);
            int sum = 0;
            for (states.moveFirst(); !states.isEof(); states.moveNext())
                sum += states.value(1).toInt();
            EXPECT_EQ(sum, out.size());
        }
        return out;
    }

    DbConnection m_connection;
};

} // namespace

TEST_F(ReportQueriesLiveTest, EachFilterSelectsExactlyItsRows)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    struct Case {
        const char *name;
        std::function<void(ReportCriteria &)> set;
        QList<int> ids;
    };
    const QList<Case> cases = {
        {"no criteria", [](auto&) {}, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"one day", [](auto& c) { c.FromDateText = c.ToDateText = QStringLiteral("20240305"); }, {2, 1}},
        {"from a date and time",
            [](auto& c) {
                c.FromDateText = QStringLiteral("20240311");
                c.FromTimeText = QStringLiteral("10:00:04");
            },
            {12, 11, 10}},
        {"to a date and time on the send date",
            [](auto& c) {
                c.dateType = 2;
                c.ToDateText = QStringLiteral("20240305");
                c.ToTimeText = QStringLiteral("12:00:00");
            },
            {1}},
        {"Successful", [](auto& c) { c.StateOption = 1; }, {5, 4}},
        {"Unsent", [](auto& c) { c.StateOption = 2; }, {1}},
        {"Failed", [](auto& c) { c.StateOption = 3; }, {12, 3}},
        {"Ack. Pending", [](auto& c) { c.StateOption = 4; }, {2}},
        {"a connection",
            [](auto& c) {
                c.AccountOption = 1;
                c.checkedAccounts = {5};
            },
            {5, 3}},
        {"a user",
            [](auto& c) {
                c.UserOption = 1;
                c.checkedUsers = {2};
            },
            {4, 3}},
        {"sender numbers as typed",
            [](auto& c) {
                c.FromNumbers = {QStringLiteral("123"), QStringLiteral(" 456")};
            },
            {12, 4, 3, 2, 1}},
        {"recipients",
            [](auto& c) {
                c.ToNumbers = {QStringLiteral("9"), QStringLiteral("10")};
            },
            {5, 3}},
        {"a word at the beginning", [](auto& c) { c.word = QStringLiteral("PAY"); }, {1}},
        {"a word anywhere",
            [](auto& c) {
                c.word = QStringLiteral("PAY");
                c.searchWhere = 1;
            },
            {2, 1}},
        {"an apostrophe",
            [](auto& c) {
                c.word = QStringLiteral("O'Neil");
                c.searchWhere = 1;
            },
            {3}},
        {"a percent sign keeps its meaning", [](auto& c) { c.word = QStringLiteral("50%"); }, {5}},
        {"a number entry crafted as SQL", [](auto& c) { c.FromNumbers = {QStringLiteral("1' OR '1'='1")}; }, {}},
        {"incoming, all", [](auto& c) { c.incoming = true; }, {3, 2, 1}},
        {"incoming sender numbers",
            [](auto& c) {
                c.incoming = true;
                c.FromNumbers = {QStringLiteral("123")};
            },
            {3}},
        {"incoming word",
            [](auto& c) {
                c.incoming = true;
                c.word = QStringLiteral("O'Neil");
                c.searchWhere = 1;
            },
            {2}},
        {"incoming dates with a time",
            [](auto& c) {
                c.incoming = true;
                c.FromDateText = c.ToDateText = QStringLiteral("20240306");
                c.FromTimeText = QStringLiteral("11:00:00");
            },
            {2}},
        {"incoming ignores state and users",
            [](auto& c) {
                c.incoming = true;
                c.StateOption = 3;
                c.UserOption = 1;
                c.checkedUsers = {2};
            },
            {3, 2, 1}},
    };
    for (const Case &t : cases) {
        ReportCriteria c;
        t.set(c);
        EXPECT_EQ(ids(c), t.ids) << t.name;
    }
}

TEST_F(ReportQueriesLiveTest, TheListingReadsDatesAsTheGridShowsThemAndContactNamesWhenAsked)
{
    QOVA_TEST_DATABASE(db);
    open(db);
    ReportCriteria c;
    c.FromDateText = c.ToDateText = QStringLiteral("20240305");
    DbResultSet rows = run(ReportQueryBuilder::build(c, QStringLiteral("MYSQL")).ReportSQL);
    ASSERT_EQ(rows.fieldCount(), 27);
    rows.moveFirst();
    rows.moveNext(); // ID 1
    EXPECT_EQ(rows.text(QStringLiteral("CREATEDATETIME")), QStringLiteral("05/03/2024 10:00:00"));
    EXPECT_EQ(rows.text(QStringLiteral("MESSAGE_STATUSTEXT")), QStringLiteral("Unsent"));
    EXPECT_EQ(rows.value(26).toInt(), 0);
    EXPECT_EQ(rows.text(QStringLiteral("ACCOUNT")), QStringLiteral("SMPP Gateway"));
    EXPECT_EQ(rows.text(QStringLiteral("USERNAME")), QStringLiteral("admin"));
    EXPECT_EQ(rows.value(8).toString(), QStringLiteral("447700900123"));

    c = ReportCriteria();
    c.showNames = true;
    rows = run(ReportQueryBuilder::build(c, QStringLiteral("MYSQL")).ReportSQL);
    QStringList to;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        to << rows.value(8).toString();
    EXPECT_EQ(to.mid(7), (QStringList{QStringLiteral("10"), QStringLiteral("Ann"), QStringLiteral("9"),
                                      QStringLiteral("Bob"), QStringLiteral("Ann")}));

    c.incoming = true;
    rows = run(ReportQueryBuilder::build(c, QStringLiteral("MYSQL")).ReportSQL);
    ASSERT_EQ(rows.fieldCount(), 11);
    QStringList from;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        from << rows.value(6).toString();
    EXPECT_EQ(from, (QStringList{QStringLiteral("123"), QStringLiteral("Bob"), QStringLiteral("Ann")}));
    rows.moveFirst();
    EXPECT_EQ(rows.text(QStringLiteral("RECEIVEDDATETIME")), QStringLiteral("07/03/2024 12:00:00"));
    EXPECT_EQ(rows.text(QStringLiteral("RULESTAT")), QStringLiteral("Unprocessed"));
}
