// The posting manager on the live database: Init gates, the checks of
// PostMessage with their lines, the rows written, hosting and dummy mode.
#include "agents/postman/CManager.h"
#include "agents/postman/PostmanHost.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <thread>

#include <gtest/gtest.h>

namespace {

class PostmanTest : public ::testing::Test
{
protected:
    void prepare(TestDatabase &db)
    {
        this->db = &db;
        ASSERT_TRUE(env.setServerDatabase(db.connectionString()));
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('OTHER'), ('SYSTEM')"));
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI) VALUES "
                               "('Out', '5555', 1, 1), ('Zero', NULL, NULL, NULL)"));
        db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, `TYPE`, PROGID, OUT_ACCOUNT_ID) VALUES "
                               "('Good', 'I', 'X.Y', 1), ('NoOut', 'I', 'X.Z', 0)"));
        log = env.home() + QStringLiteral("/QOVAPostman.log");
    }

    QString logText() const { return AgentTestEnvironment::readLog(log); }
    int rowCount() const { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt(); }
    QSqlRecord lastRow() const
    {
        QSqlQuery q = db->exec(QStringLiteral("SELECT *, CREATE_DATE = CURDATE() AS TODAY FROM SMS_MESSAGE_POOL "
                                              "ORDER BY ID DESC LIMIT 1"));
        q.next();
        return q.record();
    }

    AgentTestEnvironment env;
    TestDatabase *db = nullptr;
    QString log;
};

const QString Prefix = QStringLiteral("QOVAPostman: ");

// A plug-in posts rarely: the server may have dropped its session since
// (a restart, wait_timeout). The next posting opens it again.
TEST_F(PostmanTest, PostingAfterTheSessionWentOpensItAgain)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    CManager postman;
    ASSERT_EQ(postman.Init(QStringLiteral("I")), 1);
    ASSERT_EQ(postman.PostMessage(QStringLiteral("4477001"), QStringLiteral("before")), 1);
    ASSERT_GT(db.killSessions(), 0);
    // Unused for longer than the check's bound.
    QThread::msleep(CManager::ProbeIdleSeconds * 1000 + 100);
    EXPECT_EQ(postman.PostMessage(QStringLiteral("4477001"), QStringLiteral("after")), 1);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(lastRow().value(QStringLiteral("MESSAGE_TEXT")).toString(), QStringLiteral("after"));
    const QString text = logText();
    EXPECT_EQ(text.count(QStringLiteral("The database connection was lost")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("The database connection is open again.")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("Error while posting message. Sub: PostMessage")));
}

TEST_F(PostmanTest, ChecksLinesAndRowsOfDummyPostings)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    CManager postman; // on the test thread: dummy mode
    ASSERT_EQ(postman.Init(QStringLiteral("I")), 1);
    EXPECT_TRUE(postman.isDummyMode());
    EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Not called from hosted framework. Dummy postings will be made.")));
    EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Called from - ")));

    struct Case {
        const char *name;
        QString recipient;
        QString message;
        QString sender;
        QString date;
        QString time;
        qint32 ton;
        qint32 result;
        QString line;     // expected log line, empty for none
        QString stored;   // expected MESSAGE_TEXT when written
    };
    const QString longText(451, u'x');
    const QString alpha = QStringLiteral("Alpha-Numeric sender address cannot be more than 11 charaters.");
    const QString numeric = QStringLiteral("Numeric sender address cannot be more than 21 charaters.");
    const QString badDate = QStringLiteral("Scheduled date or time not valid, cannot post message.");
    const Case cases[] = {
        {"empty recipient", "", "t", "", "", "", -1, -1, "No recipient, cannot post message.", ""},
        {"blank recipient", "   ", "t", "", "", "", -1, -1, "No recipient, cannot post message.", ""},
        {"letters", "12a", "t", "", "", "", -1, -1, "Recipient not numeric, cannot post message.", ""},
        {"exponent", "1e5", "t", "", "", "", -1, -1, "Recipient not numeric, cannot post message.", ""},
        {"plus and blanks kept", " +447700 ", "plus", "", "", "", -1, 1, "", "plus"},
        {"alpha 11", "4477", "a11", "ABCDEFGHIJK", "", "", -1, 1, "", "a11"},
        {"alpha 12", "4477", "a12", "ABCDEFGHIJKL", "", "", -1, -1, alpha, ""},
        {"digits 21", "4477", "d21", QString(21, u'9'), "", "", -1, 1, "", "d21"},
        {"digits 22", "4477", "d22", QString(22, u'9'), "", "", -1, -1, numeric, ""},
        {"blank sender", "4477", "blank", "   ", "", "", -1, 1, "", "blank"},
        {"451 characters", "4477", longText, "", "", "", -1, 1,
         "Message longer than 450 characters, cut to 450 characters.", longText.left(450)},
        {"time without date", "4477", "nodate", "", "", "10:00:00", -1, 1, "", "nodate"},
        {"date not real", "4477", "d", "", "20250230", "", -1, -1, badDate, ""},
        {"date short", "4477", "d", "", "2025013", "", -1, -1, badDate, ""},
        {"time not real", "4477", "d", "", "20250131", "25:00:00", -1, -1, badDate, ""},
        {"time form", "4477", "d", "", "20250131", "1:00:00", -1, -1, badDate, ""},
        {"scheduled", "4477", "sched", "", "20250131", "10:11:12", -1, 1, "", "sched"},
        {"scheduled no time", "4477", "sched2", "", "20250131", "", -1, 1, "", "sched2"},
        {"ton 0 kept", "4477", "ton0", "", "", "", 0, 1, "", "ton0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.home() + QStringLiteral("/QOVAPostman[01].log"));
        const int before = rowCount();
        EXPECT_EQ(postman.PostMessage(c.recipient, c.message, QStringLiteral("1"), QString(), 0, 0, c.date, c.time, 0,
                                      c.ton, -1, 0, c.sender),
                  c.result);
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(logText().contains(Prefix + c.line)) << logText().toStdString();
        } else {
            EXPECT_EQ(logText().count(QStringLiteral("\r\n")), 0) << logText().toStdString();
        }
        EXPECT_EQ(rowCount(), before + (c.result == 1 ? 1 : 0));
        if (c.result != 1)
            continue;
        const QSqlRecord row = lastRow();
        EXPECT_EQ(row.value("MESSAGE_TEXT").toString(), c.stored);
        EXPECT_EQ(row.value("MESSAGE_TO").toString(), c.recipient);
        EXPECT_EQ(row.value("AGENT_ID").toInt(), 0);
        EXPECT_EQ(row.value("ACCOUNT_ID").toInt(), 0);
        EXPECT_EQ(row.value("USER_ID").toInt(), 2);
        EXPECT_EQ(row.value("MESSAGE_STATUS").toInt(), 0);
        EXPECT_EQ(row.value("TODAY").toInt(), 1);
        EXPECT_EQ(row.value("CREATE_TIME").toString().size(), 8);
        EXPECT_EQ(row.value("ADDR_TON").toInt(), 0);
        EXPECT_EQ(row.value("ADDR_NPI").toInt(), 0);
        EXPECT_EQ(row.value("SENDER_ADDRESS").toString(), c.sender.trimmed().isEmpty() ? QString() : c.sender);
        EXPECT_EQ(row.value("SCHEDULED_DATE").isNull(), c.date.isEmpty());
        if (!c.date.isEmpty()) {
            EXPECT_EQ(row.value("SCHEDULED_DATE").toDate().toString(QStringLiteral("yyyyMMdd")), c.date);
        }
    }
}

TEST_F(PostmanTest, HostedPostingsUseTheKeywordProcessorsConnection)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    struct Outcome {
        qint32 init = 0, good = 0, noOut = 0, missing = 0;
        bool dummy = true;
    } hosted, plain;
    auto run = [&](bool mark, Outcome &out) {
        std::thread thread([&] {
            if (mark)
                PostmanHost::markThreadHosted();
            CManager postman;
            out.init = postman.Init(QStringLiteral("I"));
            out.dummy = postman.isDummyMode();
            out.good = postman.PostMessage(QStringLiteral("4477"), QStringLiteral("hosted"), QStringLiteral("1"));
            out.noOut = postman.PostMessage(QStringLiteral("4477"), QStringLiteral("noout"), QStringLiteral("2"));
            out.missing = postman.PostMessage(QStringLiteral("4477"), QStringLiteral("x"), QStringLiteral("99"));
        });
        thread.join();
    };
    run(true, hosted);
    EXPECT_EQ(hosted.init, 1);
    EXPECT_FALSE(hosted.dummy);
    EXPECT_EQ(hosted.good, 1);
    EXPECT_EQ(hosted.noOut, -1);
    EXPECT_EQ(hosted.missing, 0); // names no keyword processor: an error
    EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Could not retrieve defined account for posting outgoing messages.")));
    EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Error while posting message. Sub: PostMessage")));
    const QSqlRecord row = lastRow();
    EXPECT_EQ(row.value("MESSAGE_TEXT").toString(), QStringLiteral("hosted"));
    EXPECT_EQ(row.value("AGENT_ID").toInt(), 1);
    EXPECT_EQ(row.value("ACCOUNT_ID").toInt(), 1);
    EXPECT_EQ(row.value("SENDER_ADDRESS").toString(), QStringLiteral("5555"));
    EXPECT_EQ(row.value("ADDR_TON").toInt(), 1);
    EXPECT_EQ(row.value("ADDR_NPI").toInt(), 1);

    // Another thread without the mark makes dummy postings.
    run(false, plain);
    EXPECT_TRUE(plain.dummy);
    EXPECT_EQ(plain.good, 1);
    EXPECT_EQ(lastRow().value("AGENT_ID").toInt(), 0);

    // No live keyword processor.
    db.exec(QStringLiteral("UPDATE SMS_SERVICE SET DISABLED = 1"));
    run(true, hosted);
    EXPECT_EQ(hosted.good, -1);
    EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("No account defined for posting outgoing messages, cannot post message.")));
}

TEST_F(PostmanTest, InitGatesAndRepeats)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    const QString inf = env.home() + QStringLiteral("/QOVAPostman.inf");
    {
        CManager postman;
        EXPECT_EQ(postman.Init(QStringLiteral("O")), 0);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("The INF file was not found.")));
        EXPECT_FALSE(logText().contains(QStringLiteral("Starting initialization routine")));
        QFile(inf).open(QIODevice::WriteOnly); // empty is enough
        ASSERT_EQ(postman.Init(QStringLiteral("O")), 1);
        EXPECT_EQ(postman.PostMessage(QStringLiteral("4477"), QStringLiteral("o"), QStringLiteral("1")), -1);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Source parameter not accepted for Outprocess type agents.")));
        // A second Init with another type changes only the type.
        EXPECT_EQ(postman.Init(QStringLiteral("I")), 1);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Initialization already done.")));
        EXPECT_FALSE(postman.isDummyMode());
        // A failed "O" re-Init leaves the object not initialised.
        QFile::remove(inf);
        EXPECT_EQ(postman.Init(QStringLiteral("O")), 0);
        EXPECT_EQ(postman.PostMessage(QStringLiteral("4477"), QStringLiteral("o")), -1);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Initialization not done, cannot post message.")));
    }
    {
        // Fails after connecting (no sender table), then succeeds once the cause is gone.
        CManager postman;
        db.exec(QStringLiteral("RENAME TABLE SMS_ACCOUNT TO SMS_ACCOUNT_AWAY"));
        EXPECT_EQ(postman.Init(QStringLiteral("I")), 0);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Error loading sender addresses. Sub: LoadSenderAddressses.")));
        db.exec(QStringLiteral("RENAME TABLE SMS_ACCOUNT_AWAY TO SMS_ACCOUNT"));
        const int doneBefore = logText().count(QStringLiteral("Initialization already done."));
        EXPECT_EQ(postman.Init(QStringLiteral("I")), 1);
        EXPECT_EQ(logText().count(QStringLiteral("Initialization already done.")), doneBefore);
        EXPECT_EQ(postman.PostMessage(QStringLiteral("4477"), QStringLiteral("after")), 1);
    }
    {
        // An empty connection table: Init 1; lookups fail as the design says.
        db.exec(QStringLiteral("DELETE FROM SMS_ACCOUNT"));
        CManager postman;
        ASSERT_EQ(postman.Init(QStringLiteral("I")), 1);
        EXPECT_EQ(postman.PostMessage(QStringLiteral("4477"), QStringLiteral("e"), QString(), QString(), 0, 0, QString(),
                                      QString(), 0, 0, 0),
                  1);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Error getting sender address. Sub: GetSenderAddress()")));
        EXPECT_EQ(postman.PostMessage(QStringLiteral("4477"), QStringLiteral("e")), 0);
    }
    {
        // No database.
        ASSERT_TRUE(env.setServerDatabase(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;"
                                                          "DATABASE=none;UID=nobody;PWD=Secret123;PORT=1")));
        CManager postman;
        EXPECT_EQ(postman.Init(QStringLiteral("I")), 0);
        EXPECT_TRUE(logText().contains(Prefix + QStringLiteral("Could not connect to Notification Server database.")));
        EXPECT_FALSE(logText().contains(QStringLiteral("Secret123")));
    }
}

TEST_F(PostmanTest, OutsideProgramPostsWithoutOrigin)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    const QString inf = env.home() + QStringLiteral("/QOVAPostman.inf");
    QFile(inf).open(QIODevice::WriteOnly);
    QProcess child;
    child.start(AgentTestEnvironment::postOutsideProgram(), {QStringLiteral("4477001"), QStringLiteral("from outside")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    const QSqlRecord row = lastRow();
    EXPECT_EQ(row.value("MESSAGE_TEXT").toString(), QStringLiteral("from outside"));
    EXPECT_EQ(row.value("AGENT_ID").toInt(), 0);
    EXPECT_EQ(row.value("ACCOUNT_ID").toInt(), 0);
    EXPECT_EQ(row.value("USER_ID").toInt(), 2);
    EXPECT_EQ(row.value("MESSAGE_STATUS").toInt(), 0);
    EXPECT_EQ(row.value("TODAY").toInt(), 1);
}

TEST(PostmanTexts, InsertsPerDialect)
{
    const SqlText immediate = CManager::immediateInsertText();
    EXPECT_EQ(immediate.sqlServer,
              QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                             "CUSTOM_ID, CREATE_DATE, CREATE_TIME, FLASH, UNICODE, ACKREQD, ADDR_TON, PRIORITY, "
                             "SENDER_ADDRESS, ADDR_NPI) VALUES (?, ?, ?, ?, ?, ?, CONVERT(VARCHAR(8), GETDATE(), 112), "
                             "CONVERT(VARCHAR(8), GETDATE(), 108), ?, ?, ?, ?, ?, ?, ?)"));
    const SqlText scheduled = CManager::scheduledInsertText();
    EXPECT_EQ(scheduled.oracle,
              QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                             "CUSTOM_ID, CREATE_DATE, CREATE_TIME, FLASH, UNICODE, SCHEDULED_DATE, SCHEDULED_TIME, "
                             "ACKREQD, ADDR_TON, PRIORITY, SENDER_ADDRESS, ADDR_NPI) VALUES (?, ?, ?, ?, ?, ?, SYSDATE, "
                             "TO_CHAR(SYSDATE, 'HH24:MI:SS'), ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    EXPECT_TRUE(immediate.mySql.contains(QStringLiteral("DATE_FORMAT(NOW(), '%Y%m%d'), DATE_FORMAT(NOW(), '%T')")));
    for (const char *text : {"1", "+1", "-2.5", " 12 ", "3.", ".5"})
        EXPECT_TRUE(CManager::isNumericText(QString::fromLatin1(text))) << text;
    for (const char *text : {"", "1e5", "1,5", "+", "1 2", "0x1"})
        EXPECT_FALSE(CManager::isNumericText(QString::fromLatin1(text))) << text;
}

} // namespace
