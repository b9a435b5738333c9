#include "platform/db/DbConnection.h"
#include "server/compose/MessageSelection.h"
#include "testing/db/TestDatabase.h"

#include <QSet>

#include <gtest/gtest.h>

using Choices = MessageSelection::Choices;

namespace {

// The items of a select list: commas outside brackets and quotes, up to the
// last FROM outside brackets.
int selectItems(const QString &sql)
{
    int depth = 0;
    bool quoted = false;
    int items = 1;
    int lastFrom = -1;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && sql.mid(i, 6) == QLatin1String(" FROM "))
            lastFrom = i;
    }
    depth = 0;
    quoted = false;
    for (int i = 0; i < lastFrom; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'(')
            ++depth;
        else if (!quoted && c == u')')
            --depth;
        else if (!quoted && depth == 0 && c == u',')
            ++items;
    }
    return items;
}

Choices outgoing(const char *dbType)
{
    Choices c;
    c.dbType = QString::fromLatin1(dbType);
    return c;
}

} // namespace

TEST(MessageSelection, StatementsByDialectDirectionAndChoices)
{
    struct Case {
        const char *name;
        Choices choices;
        const char *where;
        QVariantList values;
    };
    QList<Case> cases;
    cases.append({"defaults, no dates", outgoing("SQL"), "", {}});
    {
        Choices c = outgoing("ORACLE");
        c.fromDate = "20240301";
        cases.append({"oracle creation lower bound", c, " WHERE TO_CHAR(CREATE_DATE,'YYYYMMDD') >= ?", {"20240301"}});
        c.fromDate.clear();
        c.toDate = "20240302";
        cases.append({"oracle upper bound", c, " WHERE  TO_CHAR(CREATE_DATE,'YYYYMMDD') <= ?", {"20240302"}});
    }
    {
        Choices c = outgoing("SQL");
        c.dateKind = MessageSelection::SendDate;
        c.fromDate = "20240301";
        c.fromTime = "08:00:00";
        c.toDate = "20240302";
        c.toTime = "17:30:00";
        cases.append({"sql send range with times", c, " WHERE SEND_DATE + SEND_TIME >= ? AND SEND_DATE + SEND_TIME <= ?",
                      {"20240301 08:00:00", "20240302 17:30:00"}});
        c.dateKind = MessageSelection::ScheduledDate;
        c.fromTime.clear();
        c.toTime.clear();
        cases.append({"sql scheduled range", c,
                      " WHERE CONVERT(VARCHAR(10),SCHEDULED_DATE,112) >= ? AND  CONVERT(VARCHAR(10),SCHEDULED_DATE,112) <= ?",
                      {"20240301", "20240302"}});
    }
    {
        Choices c = outgoing("MYSQL");
        c.fromDate = "20240301";
        cases.append({"mysql lower bound", c, " WHERE DATE_FORMAT(CREATE_DATE,'%Y%m%d') >= ?", {"20240301"}});
        c.dateKind = MessageSelection::SendDate;
        c.fromTime = "08:00:00";
        c.toDate = "20240302";
        cases.append({"mysql send from time, to without", c,
                      " WHERE  CONCAT(DATE_FORMAT(SEND_DATE,'%Y%m%d'),' ', SEND_TIME) >= ? AND  DATE_FORMAT(SEND_DATE,'%Y%m%d') <= ?",
                      {"20240301 08:00:00", "20240302"}});
    }
    for (const char *dbType : {"SQL", "ORACLE", "MYSQL"}) {
        Choices c = outgoing(dbType);
        c.incoming = true;
        c.state = MessageSelection::Failed;
        c.dateKind = MessageSelection::SendDate;
        c.fromDate = "20240301";
        c.fromTime = "08:00:00";
        c.toDate = "20240302";
        c.toTime = "17:30:00";
        const char *where = QByteArray(dbType) == "SQL"
                                ? " WHERE RECEIVE_DATE + RECEIVE_TIME  >= ? AND  RECEIVE_DATE  + RECEIVE_TIME <= ?"
                            : QByteArray(dbType) == "ORACLE"
                                ? " WHERE  TO_CHAR(RECEIVE_DATE,'YYYYMMDD') || ' ' || RECEIVE_TIME >= ? AND  "
                                  "TO_CHAR(RECEIVE_DATE,'YYYYMMDD') || ' ' || RECEIVE_TIME <= ?"
                                : " WHERE  CONCAT(DATE_FORMAT(RECEIVE_DATE,'%Y%m%d'),' ', RECEIVE_TIME) >= ? AND  "
                                  "CONCAT(DATE_FORMAT(RECEIVE_DATE,'%Y%m%d'),' ', RECEIVE_TIME) <= ?";
        cases.append({"incoming keeps no state, receive columns", c, where, {"20240301 08:00:00", "20240302 17:30:00"}});
    }
    {
        Choices c = outgoing("MYSQL");
        c.accountChoice = 1;
        c.accountIds = {3, 7};
        cases.append({"connections 3 and 7", c, " WHERE ACCOUNT_ID IN (?,?)", {3, 7}});
        c.accountChoice = 0; // ids of an "all" choice are not used
        c.state = MessageSelection::Successful;
        c.userChoice = 1;
        c.userIds = {5};
        c.recipients = {"4917001"};
        cases.append({"state, users and recipients in part order", c,
                      " WHERE MESSAGE_STATUS IN (3,4) AND USER_ID IN (?) AND MESSAGE_TO IN(?)", {5, "4917001"}});
    }
    for (int state : {2, 3, 4})
        cases.append({"state", [&] { Choices c = outgoing("SQL"); c.state = state; return c; }(),
                      state == 2 ? " WHERE MESSAGE_STATUS = 0" : state == 3 ? " WHERE MESSAGE_STATUS = 2" : " WHERE MESSAGE_STATUS = 1",
                      {}});
    {
        Choices c = outgoing("SQL");
        c.senders = {"123", " 456"};
        cases.append({"sender pieces, blank kept", c, " WHERE SENDER_ADDRESS IN(?,?)", {"123", " 456"}});
        c.incoming = true;
        cases.append({"incoming senders", c, " WHERE MESSAGE_FROM IN(?,?)", {"123", " 456"}});
    }
    {
        Choices c = outgoing("ORACLE");
        c.word = "abc";
        c.wordPosition = MessageSelection::Anywhere;
        cases.append({"lone word anywhere", c, " WHERE  MESSAGE_TEXT LIKE ?", {"%abc%"}});
        c.word = " abc ";
        c.wordPosition = MessageSelection::AtTheBeginning;
        cases.append({"word untrimmed at the beginning", c, " WHERE  MESSAGE_TEXT LIKE ?", {" abc %"}});
    }
    {
        Choices c = outgoing("FOXPRO");
        c.fromDate = "20240301";
        c.state = MessageSelection::Unsent;
        cases.append({"unknown word: no listing, no dates", c, " WHERE MESSAGE_STATUS = 0", {}});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = MessageSelection::build(c.choices);
        const QString where = QString::fromLatin1(c.where);
        EXPECT_EQ(s.listSql, MessageSelection::listing(c.choices.incoming, c.choices.dbType, c.choices.contactNames) + where);
        EXPECT_EQ(s.countSql, (c.choices.incoming ? QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN")
                                                  : QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL ")) + where);
        EXPECT_EQ(s.values, c.values);
    }
    EXPECT_EQ(MessageSelection::build(outgoing("SQL")).countSql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL "));
    EXPECT_TRUE(MessageSelection::listing(false, "FOXPRO", false).isEmpty());
}

TEST(MessageSelection, ListingColumnsAndContactNames)
{
    for (bool names : {false, true}) {
        EXPECT_EQ(selectItems(MessageSelection::listing(false, "SQL", names)), 27);
        EXPECT_EQ(selectItems(MessageSelection::listing(false, "ORACLE", names)), 26);
        EXPECT_EQ(selectItems(MessageSelection::listing(false, "MYSQL", names)), 26);
        for (const char *dbType : {"SQL", "ORACLE", "MYSQL"})
            EXPECT_EQ(selectItems(MessageSelection::listing(true, dbType, names)), 11) << dbType;
    }
    const QString sqlOut = MessageSelection::listing(false, "sql", false);
    EXPECT_TRUE(sqlOut.startsWith(" SELECT SMS_MESSAGE_POOL.ID , ACCOUNT_ID  ,  (SELECT NAME FROM SMS_ACCOUNT"));
    EXPECT_TRUE(sqlOut.contains(" MESSAGE_TEXT ,  MESSAGE_TO  ,  MESSAGE_FROM  , "));
    EXPECT_TRUE(sqlOut.endsWith(",CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL"));
    EXPECT_TRUE(MessageSelection::listing(false, "SQL", true)
                    .contains(" MESSAGE_TEXT ,  ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(ISNULL(COUNTRYCODE,''))+ "
                              "RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO ,  MESSAGE_FROM  , "));
    EXPECT_TRUE(MessageSelection::listing(false, "ORACLE", false).contains("'Rejected') AS MESSAGE_STATUS , "));
    EXPECT_TRUE(MessageSelection::listing(true, "MYSQL", true)
                    .contains(" AS  USERNAME , MESSAGE_TEXT ,  IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  "
                              "CONCAT(RTRIM(IFNULL(COUNTRYCODE , '')) , MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS "
                              "MESSAGE_FROM, MESSAGE_TO , "));
    EXPECT_TRUE(MessageSelection::listing(true, "ORACLE", false).endsWith("'No Agents Defined' ) AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN"));
}

namespace {

class MessageSelectionLive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        db->exec(QStringLiteral(
            "INSERT INTO SMS_MESSAGE_POOL (ID, ACCOUNT_ID, USER_ID, MESSAGE_TO, MESSAGE_TEXT, SENDER_ADDRESS, "
            "CREATE_DATE, CREATE_TIME, SEND_DATE, SEND_TIME, MESSAGE_STATUS) VALUES "
            "(1, 3, 1, '4917001', 'Hello O''Brien', '123', '2024-03-01', '08:00:00', '2024-03-01', '08:00:05', 3), "
            "(2, 7, 1, '4917002', 'abc start', ' 456', '2024-03-01', '07:59:59', NULL, NULL, 2), "
            "(3, 5, 2, '4917003', 'the abc middle', '456', '2024-03-02', '17:30:00', NULL, NULL, 12), "
            "(4, 3, 2, '4917004', 'a\\\\', 'a\\\\', '2024-03-02', '17:30:01', NULL, NULL, 0), "
            "(5, 3, 1, '4917005', '100% sure', '123', '2024-03-03', '00:00:00', NULL, NULL, 4), "
            "(6, 7, 1, '4917006', ''' OR ''1''=''1', ''' OR ''1''=''1', '2024-02-29', '12:00:00', NULL, NULL, 1)"));
        db->exec(QStringLiteral(
            "INSERT INTO SMS_MESSAGE_POOL_IN (ID, ACCOUNT_ID, USER_ID, MESSAGE_FROM, MESSAGE_TO, MESSAGE_TEXT, "
            "RECEIVE_DATE, RECEIVE_TIME, RULESTAT, AGENTSTAT) VALUES "
            "(1, 3, NULL, '4917001', '100', 'STOP', '2024-03-01', '08:00:00', 2, 7), "
            "(2, 7, NULL, '4917009', '100', 'INFO', '2024-03-02', '09:00:00', 0, 0)"));
        db->exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, COUNTRYCODE, MOBILENO) VALUES "
                                "(1, 4, 'Zoe', '49', '17001')"));
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE) VALUES (3, 'Modem', 'P'), (7, 'Gateway', 'S')"));
        ASSERT_TRUE(connection.open(db->connectionString())) << connection.lastError().toStdString();
    }

    // The ids the listing returns, checked against the count statement.
    QSet<int> ids(const Choices &choices)
    {
        const auto s = MessageSelection::build(choices);
        auto rows = connection.query(s.listSql, s.values);
        EXPECT_TRUE(rows.has_value()) << connection.lastError().toStdString() << "\n" << s.listSql.toStdString();
        auto count = connection.query(s.countSql, s.values);
        EXPECT_TRUE(count.has_value()) << connection.lastError().toStdString();
        QSet<int> out;
        if (!rows || !count)
            return out;
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
            out << rows->value(0).toInt();
        EXPECT_EQ(count->value(0).toInt(), rows->recordCount());
        return out;
    }

    std::unique_ptr<TestDatabase> db;
    DbConnection connection;
};

} // namespace

TEST_F(MessageSelectionLive, MySqlStatementsSelectTheRightRows)
{
    Choices c = outgoing("MYSQL");
    EXPECT_EQ(ids(c), (QSet<int>{1, 2, 3, 4, 5, 6}));

    c.fromDate = "20240301";
    c.fromTime = "08:00:00";
    c.toDate = "20240302";
    c.toTime = "17:30:00";
    EXPECT_EQ(ids(c), (QSet<int>{1, 3})); // both bounds inclusive
    c.fromTime.clear();
    c.toTime.clear();
    EXPECT_EQ(ids(c), (QSet<int>{1, 2, 3, 4}));
    c.dateKind = MessageSelection::SendDate;
    EXPECT_EQ(ids(c), (QSet<int>{1}));

    c = outgoing("MYSQL");
    c.state = MessageSelection::Failed;
    EXPECT_EQ(ids(c), (QSet<int>{2}));
    c.state = MessageSelection::Successful;
    EXPECT_EQ(ids(c), (QSet<int>{1, 5}));

    c = outgoing("MYSQL");
    c.accountChoice = 1;
    c.accountIds = {3, 7};
    c.userChoice = 1;
    c.userIds = {1};
    EXPECT_EQ(ids(c), (QSet<int>{1, 2, 5, 6}));

    c = outgoing("MYSQL");
    c.senders = {"123", " 456"};
    EXPECT_EQ(ids(c), (QSet<int>{1, 2, 5})); // the leading blank counts
    c.senders = {"a\\"};
    EXPECT_EQ(ids(c), (QSet<int>{4}));
    c.senders = {"' OR '1'='1"};
    EXPECT_EQ(ids(c), (QSet<int>{6}));
    c.senders = {"%"};
    EXPECT_EQ(ids(c), QSet<int>{});
}

TEST_F(MessageSelectionLive, TypedWordsAreValuesNotStatementText)
{
    const struct {
        const char *word;
        int position;
        QSet<int> rows;
    } cases[] = {
        {"O'Brien", MessageSelection::Anywhere, {1}},
        {"' OR '1'='1", MessageSelection::Anywhere, {6}},
        {"' OR '1'='1", MessageSelection::AtTheBeginning, {6}},
        {"abc", MessageSelection::AtTheBeginning, {2}},
        {"abc", MessageSelection::Anywhere, {2, 3}},
        {"%", MessageSelection::Anywhere, {1, 2, 3, 4, 5, 6}}, // a wildcard, as typed
        {"100%", MessageSelection::AtTheBeginning, {5}},
        {"zzz", MessageSelection::Anywhere, {}},
    };
    for (const auto &w : cases) {
        Choices c = outgoing("MYSQL");
        c.word = QString::fromUtf8(w.word);
        c.wordPosition = w.position;
        EXPECT_EQ(ids(c), w.rows) << w.word << " at " << w.position;
    }
    // a trailing backslash cannot reach the statement's text
    Choices c = outgoing("MYSQL");
    c.word = "a\\";
    c.wordPosition = MessageSelection::Anywhere;
    EXPECT_FALSE(ids(c).contains(6));
}

TEST_F(MessageSelectionLive, ListingColumnsTextsAndContactNames)
{
    Choices c = outgoing("MYSQL");
    c.contactNames = true;
    auto s = MessageSelection::build(c);
    auto rows = connection.query(s.listSql + QStringLiteral(" ORDER BY 1"), s.values);
    ASSERT_TRUE(rows.has_value()) << connection.lastError().toStdString();
    EXPECT_EQ(rows->fieldCount(), 26);
    rows->moveFirst();
    EXPECT_EQ(rows->value(2).toString(), QStringLiteral("Modem"));        // ACCOUNT
    EXPECT_EQ(rows->value(8).toString(), QStringLiteral("Zoe"));          // MESSAGE_TO by contact name
    EXPECT_EQ(rows->value(10).toString(), QStringLiteral("Successful"));  // status text
    EXPECT_EQ(rows->value(14).toString(), QStringLiteral("01/03/2024 08:00:05"));
    EXPECT_EQ(rows->value(15).toString(), QStringLiteral("01/03/2024 08:00:00"));
    rows->moveNext();
    rows->moveNext();
    EXPECT_EQ(rows->value(8).toString(), QStringLiteral("4917003")); // no contact: the number
    EXPECT_TRUE(rows->isNull(10)); // state 12 has no text

    c.incoming = true;
    c.state = MessageSelection::Failed; // kept in the window, not used for incoming
    c.senders = {"4917001"};
    s = MessageSelection::build(c);
    rows = connection.query(s.listSql, s.values);
    ASSERT_TRUE(rows.has_value()) << connection.lastError().toStdString();
    EXPECT_EQ(rows->fieldCount(), 11);
    ASSERT_EQ(rows->recordCount(), 1);
    rows->moveFirst();
    EXPECT_EQ(rows->value(6).toString(), QStringLiteral("Zoe"));
    EXPECT_EQ(rows->value(8).toString(), QStringLiteral("01/03/2024 08:00:00"));
    EXPECT_EQ(rows->value(9).toString(), QStringLiteral("Rule Processed"));
    EXPECT_TRUE(rows->isNull(10)); // agent state 7 has no text

    c = outgoing("MYSQL");
    c.incoming = true;
    c.fromDate = "20240302";
    c.fromTime = "09:00:00";
    EXPECT_EQ(ids(c), (QSet<int>{2}));
}
