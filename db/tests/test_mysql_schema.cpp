// The MariaDB schema and ERP stand-in, loaded as the set-up and the test
// fixture load them, checked with the statements the system runs.

#include "testing/db/TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace {

// A connection as the system makes it from connectionString(): the
// database's own account, this database selected.
class SystemConnection
{
public:
    explicit SystemConnection(const TestDatabase &db)
        : m_name(QStringLiteral("system-") + db.name())
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
        c.setHostName(db.host());
        c.setPort(db.port());
        c.setUserName(db.user());
        c.setPassword(db.password());
        c.setDatabaseName(db.name());
        m_open = c.open();
        m_error = c.lastError().text();
    }
    ~SystemConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        bool ok = false;
        if (values.isEmpty()) {
            ok = q.exec(sql);
        } else if (q.prepare(sql)) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok)
            ADD_FAILURE() << "SQL failed: " << sql.toStdString() << "\n" << q.lastError().text().toStdString();
        return q;
    }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q = exec(sql, values);
        return q.isActive() && q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

QStringList column(QSqlQuery &&q, int index = 0)
{
    QStringList values;
    while (q.next())
        values << q.value(index).toString();
    return values;
}

} // namespace

TEST(MysqlSchema, LoadsAgainWithoutErrorsOrDuplicates)
{
    QOVA_TEST_DATABASE(db);
    const QString objects = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()), "
        "(SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()), "
        "(SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()), "
        "(SELECT COUNT(*) FROM KVS$EVENTS) + (SELECT COUNT(*) FROM KVS$EVENT_VARS) "
        "+ (SELECT COUNT(*) FROM KVS$REMOTE_CONTACTS) + (SELECT COUNT(*) FROM admsite), "
        "(SELECT COUNT(*) FROM GATEWAY.INSTALLATION)");
    auto snapshot = [&] {
        QSqlQuery q = db.exec(objects);
        QStringList values;
        if (q.next()) {
            for (int i = 0; i < 5; ++i)
                values << q.value(i).toString();
        }
        return values;
    };
    const QStringList before = snapshot();
    ASSERT_EQ(before.size(), 5);
    // 19 server tables, 17 ERP tables and views; 2 ERP routines; 2 triggers.
    EXPECT_EQ(before.at(0), QStringLiteral("36"));
    EXPECT_EQ(before.at(1), QStringLiteral("2"));
    EXPECT_EQ(before.at(2), QStringLiteral("2"));
    EXPECT_EQ(before.at(4), QStringLiteral("1"));

    ASSERT_TRUE(db.execScript(TestDatabase::scriptPath(QStringLiteral("schema.sql")))) << db.errorText().toStdString();
    ASSERT_TRUE(db.execScript(TestDatabase::scriptPath(QStringLiteral("erp.sql")))) << db.errorText().toStdString();
    EXPECT_EQ(snapshot(), before);

    // A second fresh database loads as well, beside the first.
    QOVA_TEST_DATABASE(second);
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA = DATABASE()")).toInt(), 36);
}

TEST(MysqlSchema, InsertsTakeTheDefaultsTheSystemReliesOn)
{
    QOVA_TEST_DATABASE(db);
    struct Case {
        const char *insert;
        const char *select; // one row
        QVariantList expected;
    };
    const Case cases[] = {
        {"INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, ADDR_TON, ADDR_NPI) "
         "VALUES (1, 1, 9998, '919800000001', 'reply', 1, 1)",
         "SELECT MESSAGE_STATUS, TRY_COUNT, `UNICODE`, FLASH, ACKREQD, PRIORITY, CUSTOM_ID IS NULL "
         "FROM SMS_MESSAGE_POOL WHERE ID = LAST_INSERT_ID()",
         {0, 0, 0, 0, 0, 0, 1}},
        {"INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, MSG_REF_NUM, MSG_TOTAL_SEQ, "
         "MSG_SEQ_NUM, MSG_ALLRECVD) VALUES (1, 'hi', '919800000001', 0, 1, 1, 1)",
         "SELECT RULESTAT, AGENTSTAT, MESSAGE_STATUS FROM SMS_MESSAGE_POOL_IN WHERE ID = LAST_INSERT_ID()",
         {0, 0, 0}},
        {"INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, VERSION) VALUES ('', '1.0.0')",
         "SELECT RECEIVE_INTERVAL FROM SMS_SERVERSETTINGS WHERE ID = LAST_INSERT_ID()",
         {5}},
        {"INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID) VALUES (77, '12')",
         "SELECT CONTACT_TYPE FROM SMS_ABGROUPMAPS WHERE GROUP_ID = 77",
         {QStringLiteral("S")}},
        {"INSERT INTO SMS_USERS (NAME, FULLNAME, PASSWORD, ADMIN, CREDIT_LIMIT) VALUES ('OPS', 'Operator', 'x', 0, -1)",
         "SELECT DELETED, DISABLED, CREDITS_USED, LOGGEDIN FROM SMS_USERS WHERE ID = LAST_INSERT_ID()",
         {0, 0, 0, 0}},
        {"INSERT INTO SMS_ACCOUNT (NAME, `TYPE`, STARTMODE, NO_OF_TRY) VALUES ('GSM1', 'P', 'M', 3)",
         "SELECT STATE, DELETED, SMSC_PORT IS NULL FROM SMS_ACCOUNT WHERE ID = LAST_INSERT_ID()",
         {0, 0, 1}},
        {"INSERT INTO SMS_SERVICE (NAME, `TYPE`, OUT_ACCOUNT_ID, DISABLED, STARTMODE, LOGGING) "
         "VALUES ('Demo', 'I', 0, 0, 'M', 1)",
         "SELECT STATE, DELETED FROM SMS_SERVICE WHERE ID = LAST_INSERT_ID()",
         {0, 0}},
        {"INSERT INTO SMS_JOBS (NAME, `TYPE`, AUTOSTART, OUT_ACCOUNT_ID) VALUES ('Job', 1, 1, 1)",
         "SELECT STATE FROM SMS_JOBS WHERE ID = LAST_INSERT_ID()",
         {0}},
        {"INSERT INTO SMS_RULES (NAME, PRIORITY, ACTIVE) VALUES ('Rule', 1, 1)",
         "SELECT DELETED FROM SMS_RULES WHERE ID = LAST_INSERT_ID()",
         {0}},
        {"INSERT INTO KVS$VALID_SMS (`TEXT`, MOBILENO) VALUES ('alert', '919800000001')",
         "SELECT STATUS FROM KVS$VALID_SMS WHERE CODE = LAST_INSERT_ID()",
         {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert);
        db.exec(QLatin1String(c.insert));
        QSqlQuery q = db.exec(QLatin1String(c.select));
        ASSERT_TRUE(q.next());
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(q.value(i).toString(), c.expected.at(i).toString()) << "column " << i;
    }

    // RECEIVE_INTERVAL can never become Null.
    QSqlQuery q(db.database());
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES (NULL)")));
}

TEST(MysqlSchema, IdsAre32BitAndIncrease)
{
    QOVA_TEST_DATABASE(db);
    const QStringList tables = column(db.exec(QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
        "AND TABLE_NAME LIKE 'SMS\\_%' AND COLUMN_NAME = 'ID' AND EXTRA LIKE '%auto_increment%' ORDER BY 1")));
    EXPECT_EQ(tables.size(), 15) << tables.join(QLatin1Char(' ')).toStdString();
    for (const QString &table : tables) {
        SCOPED_TRACE(table.toStdString());
        // A rule always carries its name and priority.
        const QString row = table == QLatin1String("SMS_RULES") ? QStringLiteral("(NAME, PRIORITY) VALUES ('r', 1)")
                                                                : QStringLiteral("() VALUES ()");
        int last = 0;
        for (int i = 0; i < 3; ++i) {
            QSqlQuery q = db.exec(QStringLiteral("INSERT INTO %1 %2").arg(table, row));
            const int id = q.lastInsertId().toInt();
            EXPECT_GT(id, last);
            last = id;
        }
    }
    // No 16-bit (or 64-bit) integer anywhere in the server tables.
    EXPECT_EQ(column(db.exec(QStringLiteral(
                  "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME) FROM information_schema.COLUMNS "
                  "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME LIKE 'SMS\\_%' "
                  "AND DATA_TYPE IN ('tinyint', 'smallint', 'mediumint', 'bigint')"))),
              QStringList());
}

TEST(MysqlSchema, ServiceIdsNeverTakeTheOriginCodes)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("ALTER TABLE SMS_SERVICE AUTO_INCREMENT = 9996"));
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME) VALUES (?)"), {QStringLiteral("P%1").arg(i)})
                   .lastInsertId()
                   .toString();
    EXPECT_EQ(ids, QStringList({QStringLiteral("9996"), QStringLiteral("10000"), QStringLiteral("10001")}));

    QSqlQuery q(db.database());
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME) VALUES (9998, 'clash')")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_SERVICE WHERE ID BETWEEN 9997 AND 9999")).toInt(), 0);
}

TEST(MysqlSchema, TextComparesCaseInsensitivelyInEveryColumn)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, `TYPE`, BIND_MODE) VALUES ('Rx', 'S', 'Receiver'), "
                           "('Tx', 'S', 'Transmitter')"));
    EXPECT_EQ(column(db.exec(QStringLiteral("SELECT NAME FROM SMS_ACCOUNT WHERE BIND_MODE = 'RECEIVER'"))),
              QStringList({QStringLiteral("Rx")}));
    EXPECT_EQ(column(db.exec(QStringLiteral("SELECT NAME FROM SMS_ACCOUNT WHERE BIND_MODE = 'transmitter'"))),
              QStringList({QStringLiteral("Tx")}));

    // Every text column of the server and ERP objects, so that joins across
    // them (C.CODE = M.CONTACT_ID) never mix collations.
    EXPECT_EQ(column(db.exec(QStringLiteral(
                  "SELECT CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', COLLATION_NAME) FROM information_schema.COLUMNS "
                  "WHERE TABLE_SCHEMA IN (DATABASE(), 'GATEWAY') AND COLLATION_NAME IS NOT NULL "
                  "AND COLLATION_NAME <> 'utf8mb4_unicode_ci'"))),
              QStringList());
}

TEST(MysqlSchema, TextsKeepEveryUnicodeCharacter)
{
    QOVA_TEST_DATABASE(db);
    const QString text = QStringLiteral("Grüße नमस्ते Ελλάδα 😀🚀");
    // A queue row holds 1000 characters, whatever their size in bytes.
    const QString longText = QString(QStringLiteral("😀")).repeated(1000);
    struct Case {
        const char *insert;
        const char *select;
        QString value;
    };
    const Case cases[] = {
        {"INSERT INTO SMS_MESSAGE_POOL (MESSAGE_TEXT) VALUES (?)",
         "SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL WHERE ID = LAST_INSERT_ID()", text},
        {"INSERT INTO SMS_MESSAGE_POOL (MESSAGE_TEXT) VALUES (?)",
         "SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL WHERE ID = LAST_INSERT_ID()", longText},
        {"INSERT INTO SMS_MESSAGE_POOL_IN (MESSAGE_TEXT) VALUES (?)",
         "SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL_IN WHERE ID = LAST_INSERT_ID()", text},
        {"INSERT INTO SMS_ABCONTACTS (FNAME) VALUES (?)",
         "SELECT FNAME FROM SMS_ABCONTACTS WHERE ID = LAST_INSERT_ID()", text},
        {"INSERT INTO SMS_TEMPLATES (MSG_TEXT) VALUES (?)",
         "SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = LAST_INSERT_ID()", text},
        {"INSERT INTO KVS$TASKS (`TEXT`) VALUES (?)",
         "SELECT `TEXT` FROM KVS$TASKS WHERE CODE = LAST_INSERT_ID()", text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.insert);
        db.exec(QLatin1String(c.insert), {c.value});
        EXPECT_EQ(db.scalar(QLatin1String(c.select)).toString(), c.value);
    }
}

TEST(MysqlSchema, WorkersDueSelectFindsDueRowsOfTheirConnection)
{
    QOVA_TEST_DATABASE(db);
    struct Row {
        const char *name;
        int account;
        int status;
        int tries;
        QVariant scheduledDate;
        QVariant scheduledTime;
        bool due;
    };
    const QVariant none;
    const Row rows[] = {
        {"unsent, no schedule", 1, 0, 0, none, none, true},
        {"scheduled yesterday", 1, 0, 0, QStringLiteral("20240614"), QStringLiteral("23:00:00"), true},
        {"scheduled earlier today", 1, 0, 0, QStringLiteral("20240615"), QStringLiteral("11:59:59"), true},
        {"scheduled this second", 1, 0, 0, QStringLiteral("20240615"), QStringLiteral("12:00:00"), true},
        {"scheduled later today", 1, 0, 0, QStringLiteral("20240615"), QStringLiteral("12:00:01"), false},
        {"scheduled tomorrow", 1, 0, 0, QStringLiteral("20240616"), QStringLiteral("00:00:00"), false},
        {"failed, tries left", 1, 2, 2, none, none, true},
        {"pending, tries left", 1, 1, 0, none, none, true},
        {"failed, no tries left", 1, 2, 3, none, none, false},
        {"successful", 1, 3, 0, none, none, false},
        {"other connection", 2, 0, 0, none, none, false},
    };
    QStringList expected;
    for (const Row &r : rows) {
        db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                               "CREATE_DATE, CREATE_TIME, SCHEDULED_DATE, SCHEDULED_TIME, MESSAGE_STATUS, TRY_COUNT) "
                               "VALUES (1, ?, 9999, '919800000001', ?, ?, ?, ?, ?, ?, ?)"),
                {r.account, QLatin1String(r.name), QStringLiteral("20240615"), QStringLiteral("08:00:00"),
                 r.scheduledDate, r.scheduledTime, r.status, r.tries});
        if (r.due)
            expected << QLatin1String(r.name);
    }
    const QString due = QStringLiteral(
        "SELECT * FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND ((MESSAGE_STATUS = 0) OR "
        "(MESSAGE_STATUS IN (1,2) AND TRY_COUNT < ?)) AND ((SCHEDULED_DATE IS NULL) OR "
        "(SCHEDULED_DATE IS NOT NULL AND ((? > DATE_FORMAT(SCHEDULED_DATE,'%Y%m%d')) OR "
        "(? = DATE_FORMAT(SCHEDULED_DATE,'%Y%m%d') AND ? >= SCHEDULED_TIME)))) LIMIT 50");
    const QVariantList values = {1, 3, QStringLiteral("20240615"), QStringLiteral("20240615"), QStringLiteral("12:00:00")};
    QSqlQuery q = db.exec(due, values);
    const int textField = q.record().indexOf(QStringLiteral("MESSAGE_TEXT"));
    EXPECT_EQ(column(std::move(q), textField), expected);

    // Dates written as "YYYYMMDD" text read back as the same text.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DATE_FORMAT(CREATE_DATE, '%Y%m%d') FROM SMS_MESSAGE_POOL LIMIT 1"))
                  .toString(),
              QStringLiteral("20240615"));

    QSqlQuery plan = db.exec(QStringLiteral("EXPLAIN ") + due, values);
    ASSERT_TRUE(plan.next());
    EXPECT_TRUE(plan.value(QStringLiteral("possible_keys")).toString().contains(QLatin1String("IX_SMS_MESSAGE_POOL_DUE")));
}

TEST(MysqlSchema, ReceivedRowsAreJoinedAndPolledByTheProcessor)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, `TYPE`) VALUES ('SMPP1', 'S')"));
    const int account = db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();

    // A long message in two segments of 1000 characters each, then the append.
    const QString insert = QStringLiteral(
        "INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, MESSAGE_FROM, MESSAGE_TO, RECEIVE_DATE, "
        "RECEIVE_TIME, MSG_REF_NUM, MSG_TOTAL_SEQ, MSG_SEQ_NUM, MSG_ALLRECVD) VALUES (?, ?, ?, ?, "
        "DATE_FORMAT(NOW(),'%Y%m%d'), DATE_FORMAT(NOW(),'%H:%i:%s'), ?, ?, ?, ?)");
    db.exec(insert, {account, QString(1000, QLatin1Char('a')), QStringLiteral("919800000001"),
                     QStringLiteral("5555"), 7, 2, 1, 0});
    db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET MESSAGE_TEXT = CONCAT(MESSAGE_TEXT , ?) , MSG_SEQ_NUM = ? , "
                           "MSG_ALLRECVD = ? WHERE MESSAGE_FROM= ? AND MSG_REF_NUM = ? AND MSG_ALLRECVD = 0"),
            {QString(1000, QLatin1Char('b')), 2, 1, QStringLiteral("919800000001"), 7});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CHAR_LENGTH(MESSAGE_TEXT) FROM SMS_MESSAGE_POOL_IN")).toInt(), 2000);

    struct Row {
        int rulestat;
        int agentstat;
        int complete;
        bool polled;
    };
    const Row rows[] = {
        {0, 0, 1, true}, {2, 0, 1, true}, {-1, 2, 1, true}, {2, 2, 1, false}, {4, 3, 1, false}, {0, 0, 0, false},
    };
    QStringList expected = {QStringLiteral("919800000001")};
    int n = 0;
    for (const Row &r : rows) {
        const QString from = QStringLiteral("9100%1").arg(++n);
        db.exec(insert, {account, QStringLiteral("x"), from, QStringLiteral("5555"), 0, 1, 1, r.complete});
        db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET RULESTAT = ?, AGENTSTAT = ? WHERE ID = LAST_INSERT_ID()"),
                {r.rulestat, r.agentstat});
        if (r.polled)
            expected << from;
    }
    QSqlQuery poll = db.exec(QStringLiteral(
        "SELECT A.*, B.NAME FROM SMS_MESSAGE_POOL_IN A, SMS_ACCOUNT B WHERE (A.RULESTAT <= 0 OR A.AGENTSTAT <= 0) "
        "AND A.ACCOUNT_ID = B.ID AND MSG_ALLRECVD =1 LIMIT 100"));
    QStringList polled;
    while (poll.next()) {
        polled << poll.value(QStringLiteral("MESSAGE_FROM")).toString();
        EXPECT_EQ(poll.value(QStringLiteral("NAME")).toString(), QStringLiteral("SMPP1"));
    }
    EXPECT_EQ(polled, expected);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(MESSAGE_STATUS) FROM SMS_MESSAGE_POOL_IN "
                                       "WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 0"),
                        {account})
                  .toInt(),
              7);
}

TEST(ErpStandIn, NotificationPackageRecordsEachCallerOwnCalls)
{
    QOVA_TEST_DATABASE(db);
    QOVA_TEST_DATABASE(other);
    SystemConnection system(db);
    ASSERT_TRUE(system.isOpen()) << system.error().toStdString();
    SystemConnection otherSystem(other);
    ASSERT_TRUE(otherSystem.isOpen()) << otherSystem.error().toStdString();

    system.exec(QStringLiteral("CALL DB_PKG_NOTIFICATION.START_OCCURENCE_JOB()"));
    otherSystem.exec(QStringLiteral("CALL DB_PKG_NOTIFICATION.STOP_OCCURENCE_JOB()"));
    system.exec(QStringLiteral("CALL DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS(12, 0)"));
    system.exec(QStringLiteral("CALL DB_PKG_NOTIFICATION.STOP_OCCURENCE_JOB()"));

    const auto calls = db.notificationCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.at(0).procedure, QStringLiteral("START_OCCURENCE_JOB"));
    EXPECT_EQ(calls.at(1).procedure, QStringLiteral("PROCESS_RECCURENCE_TASKS"));
    EXPECT_EQ(calls.at(1).arguments, QStringLiteral("12,0"));
    EXPECT_EQ(calls.at(2).procedure, QStringLiteral("STOP_OCCURENCE_JOB"));
    ASSERT_EQ(other.notificationCalls().size(), 1);

    // The installation row the first run reads.
    QSqlQuery q = system.exec(QStringLiteral("SELECT DB_USERNAME, DB_PASSWORD FROM GATEWAY.INSTALLATION"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toString().isEmpty());
    EXPECT_FALSE(q.value(1).isNull());
    EXPECT_FALSE(q.next());
}

TEST(ErpStandIn, TakesTheTaskEditorsStatementsAsWritten)
{
    QOVA_TEST_DATABASE(db);
    SystemConnection system(db);
    ASSERT_TRUE(system.isOpen()) << system.error().toStdString();

    EXPECT_FALSE(system.scalar(QStringLiteral("SELECT SYSDATE() FROM DUAL")).isNull());
    const int task = system.exec(QStringLiteral("INSERT INTO KVS$TASKS (KVS$EVENTS_CODE, NAME, TEXT, FILTER_EXISTS, "
                                                "SCHEDULE, STATE, LASTMODIFIEDON) VALUES (1, ?, ?, 'Y', ?, 'A', NOW())"),
                                 {QStringLiteral("Invoice alert"), QStringLiteral("Dear <CUSTOMER_NAME>\r\nthanks"),
                                  QStringLiteral("START=;FREQ=;")})
                         .lastInsertId()
                         .toInt();
    ASSERT_GT(task, 0);
    const int filter = system.exec(QStringLiteral("INSERT INTO KVS$TASK_FILTER (KVS$TASKS_CODE, SEQ, JOIN_CONDITION, "
                                                  "KVS$EVENT_VARS_NAME, OPERATOR, MULTISELECT, VALUE) "
                                                  "VALUES (?, 1, 'AND', 'SITE_CODE', 'IN', 'Y', ?)"),
                                   {task, QStringLiteral("(Multiple Values, 2 selections)")})
                           .lastInsertId()
                           .toInt();
    system.exec(QStringLiteral("INSERT INTO KVS$TASK_FILTER_MULTIPLE VALUES (%1,101)").arg(filter));
    system.exec(QStringLiteral("INSERT INTO KVS$TASK_FILTER_MULTIPLE VALUES (%1,102)").arg(filter));
    EXPECT_EQ(column(system.exec(QStringLiteral("SELECT MV.VALUE FROM KVS$TASK_FILTER_MULTIPLE MV, KVS$TASK_FILTER F "
                                                "WHERE F.CODE = MV.KVS$TASK_FILTER_CODE AND F.KVS$TASKS_CODE = %1 "
                                                "ORDER BY 1").arg(task))),
              QStringList({QStringLiteral("101"), QStringLiteral("102")}));

    // Recipients: an address-book contact, a group of it, an ERP contact, a variable.
    db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (FNAME, LNAME, MOBILENO, COUNTRYCODE) VALUES ('Ann', 'Lee', '9800000500', '91')"));
    const QString contact = db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ABCONTACTS")).toString();
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME) VALUES ('Managers')"));
    const QString group = db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ABGROUPS")).toString();
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID) VALUES (?, ?)"), {group, contact});
    const QString prefix = QStringLiteral("INSERT INTO V_KVS$TASK_RECIPIENTS (KVS$TASKS_CODE, SMS_ABGROUPS_ID, "
                                          "CONTACT_CODE, CONTACT_TYPE) VALUES (%1").arg(task);
    system.exec(prefix + QStringLiteral(",NULL,'CUST000101','R')"));
    system.exec(prefix + QStringLiteral(",NULL,'%1','S')").arg(contact));
    system.exec(prefix + QStringLiteral(",%1,NULL,'S')").arg(group));
    system.exec(prefix + QStringLiteral(",NULL,'<CUSTOMER_MOBILE>','V')"));
    EXPECT_EQ(column(system.exec(QStringLiteral("SELECT * FROM V_KVS$TASK_RECIPIENTS WHERE KVS$TASKS_CODE = %1")
                                     .arg(task)),
                     4),
              QStringList({QStringLiteral("Asha Verma"), QStringLiteral("Ann Lee"), QStringLiteral("Managers"),
                           QStringLiteral("<CUSTOMER_MOBILE>")}));
    EXPECT_EQ(system.scalar(QStringLiteral("SELECT getsmsrecipient(%1) as \"RSPT\" FROM DUAL").arg(task)).toString(),
              QStringLiteral("<CUSTOMER_MOBILE>,919800000101,919800000500,919800000500"));

    // POS registration with doubled apostrophes, and the module check that leads to it.
    EXPECT_EQ(system.scalar(QStringLiteral("SELECT DISTINCT UPPER(am.MODNAME) AS \"MODNAME\" FROM KVS$EVENTS ev, "
                                           "admmodule am WHERE ev.ERS_MODULE_CODE = am.CODE AND ev.CODE = 1"))
                  .toString(),
              QStringLiteral("POS"));
    system.exec(QStringLiteral("CALL p_kvs$postasks_ins(%1,1,'Bob''s alert','Dear <CUSTOMER_NAME>','Y','A',"
                               "'''Dear '' + ISNULL(CONVERT(VARCHAR(MAX),CUSTOMER_NAME),'''') as SMSTEXT')")
                    .arg(task));
    system.exec(QStringLiteral("CALL p_kvs$postasks_ins(%1,1,'Bob''s alert','Dear','Y','I','x')").arg(task));
    QSqlQuery pos = system.exec(QStringLiteral("SELECT NAME, STATE FROM KVS$POSTASKS WHERE KVS$TASKS_CODE = %1").arg(task));
    ASSERT_TRUE(pos.next());
    EXPECT_EQ(pos.value(0).toString(), QStringLiteral("Bob's alert"));
    EXPECT_EQ(pos.value(1).toString(), QStringLiteral("I"));
    EXPECT_FALSE(pos.next());
    EXPECT_EQ(column(system.exec(QStringLiteral("SELECT SITECODE, SITENAME, ALIAS FROM v_psite WHERE ISEXTINCT = 0"))),
              QStringList({QStringLiteral("101"), QStringLiteral("102")}));

    // The delete of a task, in the console's order.
    for (const char *table : {"KVS$TASK_RECIPIENTS", "KVS$POSTASKS_ALLOC", "KVS$POSTASKS"})
        system.exec(QStringLiteral("DELETE FROM %1 WHERE KVS$TASKS_CODE = %2").arg(QLatin1String(table)).arg(task));
    system.exec(QStringLiteral("DELETE FROM KVS$TASK_FILTER_MULTIPLE WHERE KVS$TASK_FILTER_CODE IN "
                               "(SELECT CODE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = %1)").arg(task));
    system.exec(QStringLiteral("DELETE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = %1").arg(task));
    system.exec(QStringLiteral("DELETE FROM KVS$TASKS WHERE CODE = %1").arg(task));
    EXPECT_EQ(system.scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$TASK_FILTER_MULTIPLE")).toInt(), 0);
}

TEST(ErpStandIn, ServesContactsAndTheDefaultJobSource)
{
    QOVA_TEST_DATABASE(db);
    SystemConnection system(db);
    ASSERT_TRUE(system.isOpen()) << system.error().toStdString();

    // The ERP-mapped folder and group listing joins of the address book.
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (`TYPE`, NAME, PARENTFOLDERID, USER_ID, REMOTE_CONTACTS_CATEGORY) "
                           "VALUES ('R', 'ORVANTE_CUSTOMER', 0, 1, 'CUSTOMER')"));
    const QString folder = db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ABFOLDERS")).toString();
    EXPECT_EQ(system.scalar(QStringLiteral("SELECT COUNT(*) FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = "
                                           "(SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = %1)")
                                .arg(folder))
                  .toInt(),
              3);
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID, CONTACT_TYPE) VALUES (5, 'CUST000102', 'R')"));
    EXPECT_EQ(column(system.exec(QStringLiteral(
                  "SELECT C.NAME FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, SMS_ABFOLDERS F WHERE "
                  "C.CODE = M.CONTACT_ID AND M.CONTACT_TYPE = 'R' AND F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY "
                  "AND M.GROUP_ID = 5"))),
              QStringList({QStringLiteral("Bruno Silva")}));
    EXPECT_EQ(column(system.exec(QStringLiteral("SELECT CATEGORY FROM KVS$CONTACTS_CATEGORY ORDER BY CATEGORY"))),
              QStringList({QStringLiteral("AGENT"), QStringLiteral("CUSTOMER"), QStringLiteral("VENDOR")}));

    // The default job's fetch and mark.
    db.exec(QStringLiteral("INSERT INTO KVS$VALID_SMS (STATUS, TEXT, MOBILENO, SMS_ACKREQD, SMS_FLASH, KVS$EVENTS_NAME, "
                           "KVS$TASKS_NAME, ECODE) VALUES (0, 'Sale 100', '919800000101', '0', NULL, 'Sale', 'T', 'E1'), "
                           "(1, 'old', '919800000102', '1', '1', 'Sale', 'T', 'E2')"));
    QSqlQuery fetch = system.exec(QStringLiteral(
        "SELECT TEXT,MOBILENO,SMS_ACKREQD,SMS_FLASH,CODE,STATUS FROM KVS$VALID_SMS WHERE STATUS = 0 LIMIT 10"));
    ASSERT_TRUE(fetch.next());
    EXPECT_EQ(fetch.value(0).toString(), QStringLiteral("Sale 100"));
    EXPECT_TRUE(fetch.value(3).isNull());
    const QString code = fetch.value(4).toString();
    EXPECT_FALSE(fetch.next());
    system.exec(QStringLiteral("UPDATE KVS$VALID_SMS SET STATUS = 1 WHERE CODE = ?"), {code});
    EXPECT_EQ(system.scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$VALID_SMS WHERE STATUS = 0")).toInt(), 0);
}
