#include "report/ReportQueryBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Setter = std::function<void(ReportCriteria &)>;

struct FilterCase {
    const char *name;
    Setter set;
    QString filter;
    QVariantList values;
};

void freshWindow(ReportCriteria &c)
{
    c.FromDateText = c.ToDateText = QStringLiteral("20240305");
}

// Every statement of a run ends on the same filter with the same values.
void expectFilters(const QString &dbType, const QList<FilterCase> &cases)
{
    const DBType::Dialect dialect = DBType::dialectOf(dbType);
    for (const FilterCase &t : cases) {
        ReportCriteria c;
        t.set(c);
        const ReportQueries q = ReportQueryBuilder::build(c, dbType);
        const QString select = ReportQueryBuilder::selectText(c.incoming, dialect, c.showNames);
        EXPECT_EQ(q.ReportSQL.sql, select + t.filter + QStringLiteral(" ORDER BY ID DESC")) << t.name;
        EXPECT_EQ(q.ReportIncoming, c.incoming) << t.name;
        if (c.incoming) {
            EXPECT_EQ(q.ReportSQLCount.sql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL_IN") + t.filter)
                << t.name;
            EXPECT_TRUE(q.SqlStatusCount.sql.isEmpty()) << t.name;
        } else {
            EXPECT_EQ(q.ReportSQLCount.sql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL ") + t.filter)
                << t.name;
            EXPECT_EQ(q.SqlStatusCount.sql, QStringLiteral("SELECT MESSAGE_STATUS , COUNT(1)  FROM SMS_MESSAGE_POOL ")
                                                + t.filter + QStringLiteral(" GROUP BY MESSAGE_STATUS"))
                << t.name;
            EXPECT_EQ(q.SqlStatusCount.values, t.values) << t.name;
        }
        EXPECT_EQ(q.ReportSQL.values, t.values) << t.name;
        EXPECT_EQ(q.ReportSQLCount.values, t.values) << t.name;
    }
}

// The cases whose texts do not depend on the dialect.
QList<FilterCase> commonCases()
{
    const QString today = QStringLiteral("20240305");
    return {
        {"no criteria", [](auto &) {}, QString(), {}},
        {"Successful", [](auto &c) { c.StateOption = 1; }, QStringLiteral(" WHERE MESSAGE_STATUS IN (3,4)"), {}},
        {"Unsent", [](auto &c) { c.StateOption = 2; }, QStringLiteral(" WHERE MESSAGE_STATUS = 0"), {}},
        {"Failed", [](auto &c) { c.StateOption = 3; }, QStringLiteral(" WHERE MESSAGE_STATUS = 2"), {}},
        {"Ack. Pending", [](auto &c) { c.StateOption = 4; }, QStringLiteral(" WHERE MESSAGE_STATUS = 1"), {}},
        {"accounts 3 and 5", [](auto &c) { c.AccountOption = 1; c.checkedAccounts = {3, 5}; },
         QStringLiteral(" WHERE ACCOUNT_ID IN (?,?)"), {qint32(3), qint32(5)}},
        {"checked accounts without the option", [](auto &c) { c.checkedAccounts = {3}; }, QString(), {}},
        {"users", [](auto &c) { c.UserOption = 1; c.checkedUsers = {2}; }, QStringLiteral(" WHERE USER_ID IN (?)"),
         {qint32(2)}},
        {"outgoing sender numbers",
         [](auto &c) { c.FromNumbers = {QStringLiteral("123"), QStringLiteral(" 456")}; },
         QStringLiteral(" WHERE SENDER_ADDRESS IN(?,?)"), {QStringLiteral("123"), QStringLiteral(" 456")}},
        {"incoming sender numbers",
         [](auto &c) { c.incoming = true; c.FromNumbers = {QStringLiteral("123"), QStringLiteral("456")}; },
         QStringLiteral(" WHERE MESSAGE_FROM IN(?,?)"), {QStringLiteral("123"), QStringLiteral("456")}},
        {"recipients", [](auto &c) { c.ToNumbers = {QStringLiteral("447700900123")}; },
         QStringLiteral(" WHERE MESSAGE_TO IN(?)"), {QStringLiteral("447700900123")}},
        {"word at the beginning", [](auto &c) { c.word = QStringLiteral("PAY"); },
         QStringLiteral(" WHERE  MESSAGE_TEXT LIKE ?"), {QStringLiteral("PAY%")}},
        {"word anywhere", [](auto &c) { c.word = QStringLiteral("PAY"); c.searchWhere = 1; },
         QStringLiteral(" WHERE  MESSAGE_TEXT LIKE ?"), {QStringLiteral("%PAY%")}},
        {"a word with its own wildcards, bound as typed",
         [](auto &c) { c.word = QStringLiteral("50%"); },
         QStringLiteral(" WHERE  MESSAGE_TEXT LIKE ?"), {QStringLiteral("50%%")}},
        {"an apostrophe and an underscore", [](auto &c) { c.word = QStringLiteral("O'N_il"); c.searchWhere = 1; },
         QStringLiteral(" WHERE  MESSAGE_TEXT LIKE ?"), {QStringLiteral("%O'N_il%")}},
        {"incoming ignores the state and the users",
         [](auto &c) { c.incoming = true; c.StateOption = 3; c.UserOption = 1; c.checkedUsers = {1}; }, QString(),
         {}},
        {"every part in order",
         [](auto &c) {
             c.StateOption = 3;
             c.AccountOption = c.UserOption = 1;
             c.checkedAccounts = {7};
             c.checkedUsers = {1, 2};
             c.FromNumbers = {QStringLiteral("1' OR '1'='1")};
             c.ToNumbers = {QStringLiteral("9"), QStringLiteral("10")};
             c.word = QStringLiteral("a_b");
         },
         QStringLiteral(" WHERE MESSAGE_STATUS = 2 AND ACCOUNT_ID IN (?) AND USER_ID IN (?,?) AND SENDER_ADDRESS "
                        "IN(?) AND MESSAGE_TO IN(?,?) AND  MESSAGE_TEXT LIKE ?"),
         {qint32(7), qint32(1), qint32(2), QStringLiteral("1' OR '1'='1"), QStringLiteral("9"), QStringLiteral("10"),
          QStringLiteral("a_b%")}},
    };
}

} // namespace

TEST(ReportQueryBuilderTest, MySqlFilters)
{
    const QString today = QStringLiteral("20240305");
    QList<FilterCase> cases = commonCases();
    cases << FilterCase{"fresh window", freshWindow,
                        QStringLiteral(" WHERE DATE_FORMAT(CREATE_DATE,'%Y%m%d') >= ? AND  "
                                       "DATE_FORMAT(CREATE_DATE,'%Y%m%d') <= ?"),
                        {today, today}}
          << FilterCase{"From date and time on the send date",
                        [](auto &c) { c.dateType = 2; c.FromDateText = QStringLiteral("20240305");
                                      c.FromTimeText = QStringLiteral("10:00:00"); },
                        QStringLiteral(" WHERE  CONCAT(DATE_FORMAT(SEND_DATE,'%Y%m%d'),' ', SEND_TIME) >= ?"),
                        {QStringLiteral("20240305 10:00:00")}}
          << FilterCase{"only a To date and time, scheduled",
                        [](auto &c) { c.dateType = 1; c.ToDateText = QStringLiteral("20240306");
                                      c.ToTimeText = QStringLiteral("23:59:59"); },
                        QStringLiteral(" WHERE  CONCAT(DATE_FORMAT(SCHEDULED_DATE,'%Y%m%d'),' ', SCHEDULED_TIME) <= ?"),
                        {QStringLiteral("20240306 23:59:59")}}
          << FilterCase{"only a To date", [](auto &c) { c.ToDateText = QStringLiteral("20240306"); },
                        QStringLiteral(" WHERE  DATE_FORMAT(CREATE_DATE,'%Y%m%d') <= ?"), {QStringLiteral("20240306")}}
          << FilterCase{"incoming dates",
                        [](auto &c) { c.incoming = true; c.dateType = 2; freshWindow(c);
                                      c.FromTimeText = QStringLiteral("10:00:00"); },
                        QStringLiteral(" WHERE  CONCAT(DATE_FORMAT(RECEIVE_DATE,'%Y%m%d'),' ', RECEIVE_TIME) >= ? AND  "
                                       "DATE_FORMAT(RECEIVE_DATE,'%Y%m%d') <= ?"),
                        {QStringLiteral("20240305 10:00:00"), today}};
    expectFilters(QStringLiteral("MYSQL"), cases);
}

TEST(ReportQueryBuilderTest, SqlServerFilters)
{
    const QString today = QStringLiteral("20240305");
    QList<FilterCase> cases = commonCases();
    cases << FilterCase {"fresh window", freshWindow,
        QStringLiteral(" WHERE CONVERT(VARCHAR(10),CREATE_DATE,112) >= ? AND  "
                       "CONVERT(VARCHAR(10),CREATE_DATE,112) <= ?"),
        {today, today}}
          << FilterCase {"From and To with times on the send date",
                 [](auto& c) {
                     c.dateType = 2;
                     freshWindow(c);
                     c.FromTimeText = QStringLiteral("10:00:00");
                     c.ToTimeText = QStringLiteral("11:00:00");
                 },
                 QStringLiteral(" WHERE SEND_DATE + SEND_TIME >= ? AND SEND_DATE + SEND_TIME <= ?"),
                 {QStringLiteral("20240305 10:00:00"), QStringLiteral("20240305 11:00:00")}}
          << FilterCase {"only a To date", [](auto& c) { c.ToDateText = QStringLiteral("20240306"); },
                 QStringLiteral(" WHERE  CONVERT(VARCHAR(10),CREATE_DATE,112) <= ?"), {QStringLiteral("20240306")}}
          << FilterCase {"incoming dates with times",
                 [](auto& c) {
                     c.incoming = true;
                     freshWindow(c);
                     c.FromTimeText = QStringLiteral("10:00:00");
                     c.ToTimeText = QStringLiteral("11:00:00");
                 },
                 QStringLiteral(" WHERE RECEIVE_DATE + RECEIVE_TIME  >= ? AND  RECEIVE_DATE  + RECEIVE_TIME <= ?"),
                 {QStringLiteral("20240305 10:00:00"), QStringLiteral("20240305 11:00:00")}}
          << FilterCase {"incoming dates only",
                 [](auto& c) {
                     c.incoming = true;
                     freshWindow(c);
                 },
                 QStringLiteral(" WHERE CONVERT(VARCHAR(10),RECEIVE_DATE,112) >= ? AND  "
                                "CONVERT(VARCHAR(10),RECEIVE_DATE,112) <= ?"),
                 {today, today}};
    expectFilters(QStringLiteral("SQL"), cases);
}

TEST(ReportQueryBuilderTest, OracleFilters)
{
    const QString today = QStringLiteral("20240305");
    QList<FilterCase> cases = commonCases();
    cases << FilterCase {"fresh window", freshWindow,
        QStringLiteral(" WHERE TO_CHAR(CREATE_DATE,'YYYYMMDD') >= ? AND  "
                       "TO_CHAR(CREATE_DATE,'YYYYMMDD') <= ?"),
        {today, today}}
          << FilterCase {"Send Date with a From time",
                 [](auto& c) {
                     c.dateType = 2;
                     c.FromDateText = QStringLiteral("20240305");
                     c.FromTimeText = QStringLiteral("10:00:00");
                 },
                 QStringLiteral(" WHERE  TO_CHAR(SEND_DATE,'YYYYMMDD') || ' ' || SEND_TIME >= ?"),
                 {QStringLiteral("20240305 10:00:00")}}
          << FilterCase {"only a To date with a time",
                 [](auto& c) {
                     c.ToDateText = QStringLiteral("20240306");
                     c.ToTimeText = QStringLiteral("08:00:00");
                 },
                 QStringLiteral(" WHERE  TO_CHAR(CREATE_DATE,'YYYYMMDD') || ' ' || CREATE_TIME <= ?"),
                 {QStringLiteral("20240306 08:00:00")}}
          << FilterCase {"incoming dates",
                 [](auto& c) {
                     c.incoming = true;
                     freshWindow(c);
                 },
                 QStringLiteral(" WHERE TO_CHAR(RECEIVE_DATE,'YYYYMMDD') >= ? AND  "
                                "TO_CHAR(RECEIVE_DATE,'YYYYMMDD') <= ?"),
                 {today, today}};
    expectFilters(QStringLiteral("ORACLE"), cases);
}

TEST(ReportQueryBuilderTest, AnUnknownDialectGivesAnEmptySelectAndNoDateRange)
{
    ReportCriteria c;
    freshWindow(c);
    c.StateOption = 1;
    const ReportQueries q = ReportQueryBuilder::build(c, QStringLiteral("FOXPRO"));
    EXPECT_EQ(q.ReportSQL.sql, QStringLiteral(" WHERE MESSAGE_STATUS IN (3,4) ORDER BY ID DESC"));
    EXPECT_EQ(
        q.ReportSQLCount.sql, QStringLiteral("SELECT COUNT(1) FROM SMS_MESSAGE_POOL  WHERE MESSAGE_STATUS IN (3,4)"));
    EXPECT_TRUE(q.ReportSQL.values.isEmpty());
}

TEST(ReportQueryBuilderTest, SelectTextsInEveryDialect)
{
    using D = DBType::Dialect;
    struct Names {
        D dialect;
        bool incoming;
        QString lookUp; // the two pieces that replace the number column
    };
    const Names cases[] = {
        {D::SqlServer, false,
         QStringLiteral(" ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(ISNULL(COUNTRYCODE,''))+ "
                        "RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO")},
        {D::Oracle, false,
         QStringLiteral(" NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(NVL(COUNTRYCODE,'')) || "
                        "RTRIM(MOBILENO)) = MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO")},
        {D::MySql, false,
         QStringLiteral(" IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  CONCAT(RTRIM(IFNULL(COUNTRYCODE , "
                        "' ')) , MOBILENO)= MESSAGE_TO) ,  MESSAGE_TO) AS MESSAGE_TO")},
        {D::SqlServer, true,
         QStringLiteral(" ISNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(ISNULL(COUNTRYCODE,'')) +  "
                        "MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM")},
        {D::Oracle, true,
         QStringLiteral(" NVL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  (RTRIM(NVL(COUNTRYCODE,'')) || "
                        "MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM")},
        {D::MySql, true,
         QStringLiteral(" IFNULL((SELECT MAX(FNAME) FROM SMS_ABCONTACTS WHERE  CONCAT(RTRIM(IFNULL(COUNTRYCODE , "
                        "'')) , MOBILENO) = MESSAGE_FROM) ,  MESSAGE_FROM) AS MESSAGE_FROM")},
    };
    for (const Names &t : cases) {
        const QString plain = ReportQueryBuilder::selectText(t.incoming, t.dialect, false);
        const QString named = ReportQueryBuilder::selectText(t.incoming, t.dialect, true);
        const QString column = t.incoming ? QStringLiteral(" MESSAGE_FROM ") : QStringLiteral(" MESSAGE_TO ");
        SCOPED_TRACE(named.toStdString());
        EXPECT_EQ(plain.count(column), 1);
        EXPECT_EQ(named, QString(plain).replace(column, t.lookUp));
        if (t.incoming) {
            EXPECT_TRUE(plain.startsWith(QStringLiteral(" Select ID , ACCOUNT_ID ,")));
            EXPECT_TRUE(plain.endsWith(QStringLiteral(" AS AGENTSTAT    FROM SMS_MESSAGE_POOL_IN")));
        } else {
            EXPECT_TRUE(plain.contains(QStringLiteral(" AS MESSAGE_STATUSTEXT ,")));
            EXPECT_TRUE(plain.endsWith(QStringLiteral(",CREDITS_USED , MESSAGE_STATUS FROM SMS_MESSAGE_POOL")));
        }
        EXPECT_EQ(plain.count(u'?'), 0);
    }
    EXPECT_TRUE(ReportQueryBuilder::selectText(false, D::MySql, false)
                    .startsWith(QStringLiteral("SELECT SMS_MESSAGE_POOL.ID ,")));
    EXPECT_TRUE(ReportQueryBuilder::selectText(false, D::Oracle, false)
                    .startsWith(QStringLiteral(" SELECT SMS_MESSAGE_POOL.ID ,")));
}
