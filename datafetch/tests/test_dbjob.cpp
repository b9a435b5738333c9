#include "common/JobSettings.h"
#include "datafetch/CFetchDB.h"
#include "datafetch/CJob.h"
#include "datafetch/JobContext.h"
#include "datafetch/tests/JobTestFixture.h"
#include "platform/com/Apartment.h"
#include "platform/db/ReconnectingConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

using Mapping = QList<JobSettings::MappingRow>;

QString settingsFor(const QString &connection, const QString &table, const QString &status, const QString &id,
                    const Mapping &mapping, const QString &every = QStringLiteral("1"),
                    const QString &dbType = QStringLiteral("MYSQL"))
{
    JobSettings::DatabaseJob job;
    job.dbType = dbType;
    job.connectionString = connection;
    job.tableName = table;
    job.statusColumn = status;
    job.idColumn = id;
    job.mapping = mapping;
    job.every = every;
    return JobSettings::databaseJobText(job);
}

const Mapping TextAndPhone = {{"MESSAGE_TEXT", "MSG"}, {"MESSAGE_TO", "PHONE"}};

void createOutbox(TestDatabase &db, int rows, int status = 0)
{
    db.exec(QStringLiteral("CREATE TABLE OUTBOX (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                           "DEFAULT 0, MSG VARCHAR(500), PHONE VARCHAR(30))"));
    for (int i = 0; i < rows; ++i)
        db.exec(QStringLiteral("INSERT INTO OUTBOX (STATUS, MSG, PHONE) VALUES (?, ?, ?)"),
                {status, QStringLiteral("Message %1").arg(i), QStringLiteral("9100%1").arg(i)});
}

bool inOrder(const QString &text, const QStringList &parts)
{
    qsizetype at = 0;
    for (const QString &p : parts) {
        at = text.indexOf(p, at);
        if (at < 0)
            return false;
        at += p.size();
    }
    return true;
}

} // namespace

class DbJobTest : public JobTestFixture
{
};

TEST_F(DbJobTest, ThreePassesQueue120RowsInBatchesOf50)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 120);
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    // A mapping line no reader looks up pads the text past 20,000 characters.
    Mapping mapping = TextAndPhone;
    mapping.prepend({QStringLiteral("ID"), QString(20000, u'p')});
    const QString settings = settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", mapping);
    const int jobId = addJob(QStringLiteral("Outbox job"), 1, account, settings);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT SETTINGS FROM SMS_JOBS WHERE ID = ?"), {jobId}).toString(), settings);

    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId, 7), 1);
    EXPECT_EQ(jobState(jobId), 1);
    EXPECT_EQ(job->call<CJob>([](CJob &j) { return j.BatchSize(); }), 50);

    ASSERT_TRUE(waitFor([&] {
        return poolCount() == 120 && occurrences(logText("Outbox job"), "Completed processing new messages") >= 3;
    }));
    const QString log = logText(QStringLiteral("Outbox job"));
    EXPECT_TRUE(inOrder(log, {"120 unsent messages found", "70 unsent messages found", "20 unsent messages found"}));
    EXPECT_EQ(occurrences(log, "Successfully Posted. Message Identifier -  ID : "), 120);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = 9997 AND "
                                          "ACCOUNT_ID = ? AND USER_ID = 7 AND JOB_ID = ? AND SENDER_ADDRESS = 'SRC' "
                                          "AND ADDR_TON = 1 AND CUSTOM_ID = '0' AND CREATE_DATE = CURDATE() "
                                          "AND SCHEDULED_DATE IS NULL AND MESSAGE_STATUS = 0"),
                            {account, jobId}).toInt(), 120);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Message 7' "
                                          "AND MESSAGE_TO = '91007'")).toInt(), 1);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM OUTBOX WHERE STATUS = 1")).toInt(), 120);

    EXPECT_TRUE(inOrder(log, {"\r\n", "Loading Job...", "Reading job settings...", "Job settings reading complete",
                              "Reading source database settings from INI", "Source database settings reading complete",
                              "Opening connection for QOVA database...", "Connection for QOVA database opened",
                              "Creating command for updating Job state", "Command created.",
                              "Checking connection to source database...", "Source database connection OK",
                              "Creating command for updating flag field in interface table...",
                              "Command for updating flag field in interface table created",
                              "Creating command for storing message in destination table...",
                              "Command for storing data in destination table created",
                              "Creating command for fetching data from source table...",
                              "Command for fetching data from source table created",
                              "Creating command for unsent message count per session...",
                              "Command for unsent message count per session created",
                              "Checking message selection from source table...",
                              "Message selection from source table OK", "Job Outbox job started sucessfully."}));
    EXPECT_FALSE(log.contains(src.password()));

    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 0);
    release(job);
}

TEST_F(DbJobTest, WithoutIdColumnRowsAreMarkedByTheirValues)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    src.exec(QStringLiteral("CREATE TABLE PLAIN (STATUS INT NOT NULL DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(20), "
                            "NOTE VARCHAR(20) NULL)"));
    src.exec(QStringLiteral("INSERT INTO PLAIN (MSG, PHONE, NOTE) VALUES ('Hi', '123', NULL), ('Hi', '123', NULL), "
                            "('Yo', '456', 'n'), ('Done', '789', 'x')"));
    src.exec(QStringLiteral("UPDATE PLAIN SET STATUS = 1 WHERE MSG = 'Done'"));
    const int account = addAccount(QStringLiteral("P"), 10, QVariant());
    Mapping mapping = TextAndPhone;
    mapping << JobSettings::MappingRow{QStringLiteral("CUSTOM_ID"), QStringLiteral("NOTE")};
    const int jobId = addJob(QStringLiteral("Plain"), 1, account,
                             settingsFor(src.connectionString(), "PLAIN", "STATUS", "", mapping));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return poolCount() == 3 && logText("Plain").contains("Completed processing"); }));
    QThread::msleep(20 * TimeUnitMs);
    EXPECT_EQ(poolCount(), 3);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Hi'")).toInt(), 2);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM PLAIN WHERE STATUS = 1")).toInt(), 4);
    const QString log = logText(QStringLiteral("Plain"));
    EXPECT_TRUE(log.contains("No id column: rows are marked by their values."));
    EXPECT_TRUE(log.contains("Successfully Posted. Message Identifier -  ID : N.A. Message Text : Hi Recipient : 123"));
    EXPECT_EQ(occurrences(log, "unsent messages found"), 1);
    EXPECT_TRUE(stop(job));
    release(job);
}

TEST_F(DbJobTest, IdleTableWritesNothing)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 3, 1);
    const int jobId = addJob(QStringLiteral("Idle"), 1, addAccount(QStringLiteral("S"), 5, 10),
                             settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    const QString before = logText(QStringLiteral("Idle"));
    QThread::msleep(20 * TimeUnitMs);
    EXPECT_EQ(logText(QStringLiteral("Idle")), before);
    EXPECT_EQ(poolCount(), 0);
    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 0);
    release(job);
}

TEST_F(DbJobTest, PollFrequencyIsRoundedHalfToEvenAndPolls)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 0);
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    const struct {
        const char *every;
        qint32 seconds;
    } cases[] = {{"1.5", 2}, {"2.5", 2}, {"3.5", 4}, {" 1 ", 1}};
    int queued = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.every);
        src.exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES ('m', '1')"));
        const int jobId = addJob(QStringLiteral("Every"), 1, account,
                                 settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone,
                                             QString::fromLatin1(c.every)));
        ASSERT_NO_FATAL_FAILURE(expectPolling(jobId, c.seconds, queued, [](const CJob &j) { return j.dbJob(); }));
    }
}

TEST_F(DbJobTest, StartRefusals)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 2);
    src.exec(QStringLiteral("CREATE TABLE TWO (ID INT PRIMARY KEY, STATUS INT, MSG VARCHAR(9), PHONE VARCHAR(9))"));
    src.exec(QStringLiteral("INSERT INTO TWO VALUES (1, 0, 'a', '1'), (2, 2, 'b', '2')"));
    src.exec(QStringLiteral("CREATE TABLE TXT (ID INT PRIMARY KEY, FLAG VARCHAR(5), MSG VARCHAR(9), PHONE VARCHAR(9))"));
    src.exec(QStringLiteral("INSERT INTO TXT VALUES (1, '0', 'a', '1')"));
    const QString con = src.connectionString();
    QString unreachable = con;
    unreachable.replace(QRegularExpression(QStringLiteral("PORT=[0-9]+")), QStringLiteral("PORT=1"));
    const QString startBlock = QStringLiteral("Error ocurred while starting job.Sub: StartDBJob()");

    struct Case {
        const char *name;
        QString settings;
        QStringList lines;
    };
    const Case cases[] = {
        {"status2", settingsFor(con, "TWO", "STATUS", "ID", TextAndPhone),
         {"Status column in the source DB contains values other than 0 and 1."}},
        {"textstatus", settingsFor(con, "TXT", "FLAG", "ID", TextAndPhone),
         {"Status column in the source DB must be a NUMERIC column with values 0 or 1."}},
        {"unreachable", settingsFor(unreachable, "OUTBOX", "STATUS", "ID", TextAndPhone),
         {"Error occurred while checking DB connection.Sub: CheckDBConnection()", "Could not connect to source database"}},
        {"foxpro", settingsFor(con, "OUTBOX", "STATUS", "ID", TextAndPhone, "1", "FOXPRO"),
         {"Visual FoxPro sources are not supported on this platform."}},
        {"vfpoledb", settingsFor("Provider=VFPOLEDB.1;Data Source=/x", "OUTBOX", "STATUS", "ID", TextAndPhone),
         {"Visual FoxPro sources are not supported on this platform."}},
        {"badtable", settingsFor(con, "OUTBOX; DROP TABLE TWO", "STATUS", "ID", TextAndPhone),
         {"Invalid identifier in job definition: OUTBOX; DROP TABLE TWO"}},
        {"badcolumn", settingsFor(con, "OUTBOX", "STATUS", "ID", {{"MESSAGE_TEXT", "MSG--"}, {"MESSAGE_TO", "PHONE"}}),
         {"Invalid identifier in job definition: MSG--"}},
        {"every0", settingsFor(con, "OUTBOX", "STATUS", "ID", TextAndPhone, "0"),
         {"Poll frequency must be at least 1 second.", startBlock}},
        {"every04", settingsFor(con, "OUTBOX", "STATUS", "ID", TextAndPhone, "0.4"),
         {"Poll frequency must be at least 1 second.", startBlock}},
        {"everytext", settingsFor(con, "OUTBOX", "STATUS", "ID", TextAndPhone, "soon"), {startBlock}},
        {"nosuchtable", settingsFor(con, "NOSUCH", "STATUS", "ID", TextAndPhone),
         {"Error occurred while checking message selection from source table.",
          " Statement failed : SELECT MSG,PHONE,ID,STATUS FROM NOSUCH WHERE STATUS = 0 ORDER BY ID LIMIT 50 OFFSET ?"}},
        {"otherdialect", settingsFor(con, "OUTBOX", "STATUS", "ID", TextAndPhone, "1", "DB2"),
         {" Statement failed : MSG,PHONE,ID,STATUS"}},
    };
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const int jobId = addJob(name, 1, account, c.settings);
        std::shared_ptr<Apartment> job = newJob();
        EXPECT_EQ(start(job, jobId), 2);
        EXPECT_EQ(jobState(jobId), 0);
        const QString log = logText(name);
        QStringList expected = c.lines;
        expected << QStringLiteral("Job ") + name + QStringLiteral(" could not be started.");
        EXPECT_TRUE(inOrder(log, expected)) << log.toStdString();
        EXPECT_FALSE(log.contains(src.password()));
        release(job);
    }
    EXPECT_EQ(poolCount(), 0);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM TWO")).toInt(), 2);
}

TEST_F(DbJobTest, BatchSizeThatIsNoWholeNumberFailsTheStart)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 2);
    const QString settings = settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone);
    const int jobId = addJob(QStringLiteral("Batch"), 1, addAccount(QStringLiteral("S"), 5, 10), settings);
    for (const char *batch : {"1 OR 1=1", "5; DELETE FROM OUTBOX", "abc", "", "-1", "2.5"}) {
        SCOPED_TRACE(batch);
        JobContext context;
        context.JobLogFile = m_home.filePath(QStringLiteral("Batch.log"));
        QFile::remove(m_home.filePath(QStringLiteral("Batch[01].log")));
        CFetchDB job(context);
        EXPECT_EQ(job.StartDBJob("1", jobId, "Batch", 0, "MYSQL", m_db->connectionString(), settings,
                                 QString::fromLatin1(batch)), 0);
        EXPECT_TRUE(job.FetchSQL().isEmpty());
        EXPECT_TRUE(inOrder(logText(QStringLiteral("Batch")),
                            {"Error ocurred while starting job.Sub: StartDBJob()", "Type mismatch"}));
    }
    // A whole number in any form the text allows is written as its digits.
    JobContext context;
    context.JobLogFile = m_home.filePath(QStringLiteral("Batch.log"));
    CFetchDB job(context);
    EXPECT_EQ(job.StartDBJob("1", jobId, "Batch", 0, "MYSQL", m_db->connectionString(), settings, " +7 "), 1);
    EXPECT_TRUE(job.FetchSQL().endsWith(QStringLiteral(" LIMIT 7 OFFSET ?"))) << job.FetchSQL().toStdString();
    job.StopDBJob();
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM OUTBOX")).toInt(), 2);
}

TEST_F(DbJobTest, BadRowsAreLoggedEveryPassAndNeverQueued)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    src.exec(QStringLiteral("CREATE TABLE ROWS1 (REF VARCHAR(9) NULL, STATUS INT NOT NULL DEFAULT 0, MSG VARCHAR(50), "
                            "PHONE VARCHAR(30))"));
    src.exec(QStringLiteral("INSERT INTO ROWS1 (REF, MSG, PHONE) VALUES ('a', 'good', '1'), "
                            "('b', 'long', '1234567890123456'), (NULL, 'noid', '2')"));
    src.exec(QStringLiteral("CREATE TABLE ROWS2 (REF INT, STATUS INT NOT NULL DEFAULT 0, PHONE VARCHAR(30))"));
    src.exec(QStringLiteral("INSERT INTO ROWS2 VALUES (1, 0, '5')"));
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    const int job1Id = addJob(QStringLiteral("Bad1"), 1, account,
                              settingsFor(src.connectionString(), "ROWS1", "STATUS", "REF", TextAndPhone));
    const int job2Id = addJob(QStringLiteral("Bad2"), 1, account,
                              settingsFor(src.connectionString(), "ROWS2", "STATUS", "REF", {{"MESSAGE_TO", "PHONE"}}));
    std::shared_ptr<Apartment> job1 = newJob();
    std::shared_ptr<Apartment> job2 = newJob();
    ASSERT_EQ(start(job1, job1Id), 1);
    ASSERT_EQ(start(job2, job2Id), 1);
    ASSERT_TRUE(waitFor([&] {
        const QString l1 = logText("Bad1");
        return occurrences(l1, "Recipient number too long.") >= 2 && occurrences(l1, "Identifier value cannot be blank.") >= 2
            && occurrences(logText("Bad2"), "MESSAGE TEXT cannot be blank.") >= 2;
    }));
    EXPECT_TRUE(stop(job1));
    EXPECT_TRUE(stop(job2));
    EXPECT_EQ(poolCount(), 1);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM ROWS1 WHERE STATUS = 0")).toInt(), 2);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM ROWS2 WHERE STATUS = 0")).toInt(), 1);
    const QString log = logText(QStringLiteral("Bad1"));
    EXPECT_TRUE(log.contains("Message Identifier -  ID : b Message Text : long Recipient : 1234567890123456\r\n\t\t"
                             "Recipient number too long. (Limit - 15 characters."));
    EXPECT_TRUE(log.contains("Message Identifier -  ID :  Message Text : noid Recipient : 2\r\n\t\t"
                             "Identifier value cannot be blank."));
    EXPECT_TRUE(logText("Bad2").contains("Message Identifier -  ID : 1\r\n\t\tMESSAGE TEXT cannot be blank."));
    release(job1);
    release(job2);
}

TEST_F(DbJobTest, SourceDroppedBetweenPassesFailsThePass)
{
    auto src = std::make_unique<TestDatabase>(TestDatabase::Contents::Empty);
    ASSERT_TRUE(src->isValid()) << src->errorText().toStdString();
    createOutbox(*src, 0);
    const int jobId = addJob(QStringLiteral("Gone"), 1, addAccount(QStringLiteral("S"), 5, 10),
                             settingsFor(src->connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    src.reset();
    ASSERT_TRUE(waitFor([&] { return job->call<CJob>([](CJob &j) { return j.JobError(); }); }));
    EXPECT_EQ(jobState(jobId), 2);
    EXPECT_TRUE(logText("Gone").contains("Error while posting messages. Sub : SendMessagesFromDB()"));
    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 2);
    EXPECT_FALSE(logText("Gone").contains("Error ocurred while stopping job"));
    release(job);
}

TEST_F(DbJobTest, DefaultJobQueuesTheErpRows)
{
    for (int i = 0; i < 5; ++i)
        m_db->exec(QStringLiteral("INSERT INTO KVS$VALID_SMS (STATUS, TEXT, MOBILENO, SMS_ACKREQD, SMS_FLASH, ECODE) "
                                  "VALUES (0, ?, ?, '1', '0', 'E')"),
                   {QStringLiteral("Alert %1").arg(i), QStringLiteral("4477%1").arg(i)});
    const int waiting = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$VALID_SMS WHERE STATUS = 0")).toInt();
    const int account = addAccount(QStringLiteral("S"), 10, 3);
    const int jobId = addJob(QStringLiteral("ORVANTE Event Data Fetching"), 1, account,
                             JobSettings::defaultJobText(QStringLiteral("MYSQL"), m_db->connectionString()));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    EXPECT_EQ(job->call<CJob>([](CJob &j) { return j.dbJob()->FetchSQL(); }),
              QStringLiteral("SELECT TEXT,MOBILENO,SMS_ACKREQD,SMS_FLASH,CODE,STATUS FROM KVS$VALID_SMS WHERE "
                             "STATUS = 0 ORDER BY CODE LIMIT 30 OFFSET ?"));
    ASSERT_TRUE(waitFor([&] { return poolCount() == waiting; }));
    ASSERT_TRUE(waitFor([&] {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$VALID_SMS WHERE STATUS = 0")).toInt() == 0;
    }));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACKREQD = 1 AND FLASH = 0 "
                                          "AND MESSAGE_TEXT LIKE 'Alert %'")).toInt(), 5);
    EXPECT_TRUE(stop(job));
    release(job);
}

TEST_F(DbJobTest, StopInTheMiddleOfAPass)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    constexpr int Rows = 500;
    src.exec(QStringLiteral("CREATE TABLE OUTBOX (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                            "DEFAULT 0, MSG VARCHAR(500), PHONE VARCHAR(30))"));
    src.exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) SELECT CONCAT('m', seq), '123' FROM seq_1_to_%1").arg(Rows));
    const int jobId = addJob(QStringLiteral("Stopper"), 1, addAccount(QStringLiteral("P"), Rows, QVariant()),
                             settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return poolCount() >= 1; }));
    EXPECT_TRUE(stop(job));
    const int queued = poolCount();
    ASSERT_TRUE(waitFor([&] { return logText("Stopper").contains("Message posting completed "); }));
    QThread::msleep(10 * TimeUnitMs);
    EXPECT_EQ(poolCount(), queued);
    EXPECT_LT(queued, Rows);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM OUTBOX WHERE STATUS = 1")).toInt(), queued);
    const QString log = logText(QStringLiteral("Stopper"));
    EXPECT_TRUE(inOrder(log, {"Message posting aborted", "Message posting completed "}));
    EXPECT_FALSE(log.contains("Completed processing new messages"));
    EXPECT_EQ(jobState(jobId), 0);
    EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.dbJob()->timerArmed(); }));
    release(job);
}

TEST_F(DbJobTest, LoadFailuresAndNames)
{
    std::shared_ptr<Apartment> job = newJob();
    EXPECT_EQ(start(job, 4242), 0); // no such job: nothing written
    EXPECT_FALSE(QFile::exists(m_home.filePath("QOVA[01].log")));
    release(job);

    const int orphan = addJob(QStringLiteral("Orphan"), 1, 999999, QString());
    job = newJob();
    EXPECT_EQ(start(job, orphan), 0);
    EXPECT_FALSE(stop(job)); // its database job was never created
    release(job);
    QFile general(m_home.filePath("QOVA[01].log"));
    ASSERT_TRUE(general.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(general.readAll());
    EXPECT_TRUE(inOrder(log, {"Error ocurred while loading job. Sub: LoadJobData()",
                              "Job could not be started. Error while loading Job configuration data.",
                              "Error occurred while stopping job.Sub: StopJob()."}));

    // A name that is no file name still loads; its log stays in the program folder.
    const int odd = addJob(QStringLiteral("../odd/name"), 1, addAccount(QStringLiteral("H"), 5, 10),
                           QStringLiteral("[POLLFREQUENCY]\r\nevery=1\r\n"));
    job = newJob();
    EXPECT_EQ(start(job, odd), 2);
    EXPECT_EQ(job->call<CJob>([](CJob &j) { return j.BatchSize(); }), 0);
    const QString logFile = job->call<CJob>([](CJob &j) { return j.JobLogFile(); });
    EXPECT_EQ(QFileInfo(logFile).absolutePath(), QDir(m_home.path()).absolutePath());
    release(job);
}

TEST_F(DbJobTest, InvalidRowsAheadOfValidOnesDoNotFillEveryBatch)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    // Twelve rows that stay waiting come first in the table's order, ahead of
    // three good ones, with a batch of five.
    struct Case {
        const char *name;
        const char *idColumn;
    };
    const Case cases[] = {{"byid", "ID"}, {"byvalues", ""}};
    const int account = addAccount(QStringLiteral("P"), 5, QVariant());
    int queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("AHEAD_") + QString::fromLatin1(c.name).toUpper();
        src.exec(QStringLiteral("CREATE TABLE %1 (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                                "DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(30))").arg(table));
        for (int i = 0; i < 12; ++i)
            src.exec(QStringLiteral("INSERT INTO %1 (MSG, PHONE) VALUES (?, 'not a number')").arg(table),
                     {QStringLiteral("a bad %1").arg(i, 2, 10, QLatin1Char('0'))});
        for (int i = 0; i < 3; ++i)
            src.exec(QStringLiteral("INSERT INTO %1 (MSG, PHONE) VALUES (?, '123')").arg(table),
                     {QStringLiteral("z good %1").arg(i)});
        const QString name = QString::fromLatin1(c.name);
        const int jobId = addJob(name, 1, account,
                                 settingsFor(src.connectionString(), table, "STATUS", QString::fromLatin1(c.idColumn),
                                             TextAndPhone));
        std::shared_ptr<Apartment> job = newJob();
        ASSERT_EQ(start(job, jobId), 1);
        EXPECT_EQ(job->call<CJob>([](CJob &j) { return j.BatchSize(); }), 5);
        // Every good row is queued, and the bad ones are still checked and
        // logged again once the sweep starts over.
        ASSERT_TRUE(waitFor([&] {
            return poolCount() == queued + 3 && occurrences(logText(name), "Message Text : a bad 00 ") >= 2;
        })) << logText(name).toStdString();
        EXPECT_TRUE(stop(job));
        release(job);
        queued += 3;
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE JOB_ID = ? AND "
                                              "MESSAGE_TEXT LIKE 'z good %'"), {jobId}).toInt(), 3);
        EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATUS = 0").arg(table)).toInt(), 12);
        const QString log = logText(name);
        EXPECT_TRUE(log.contains("Message Text : a bad 11 Recipient : not a number\r\n\t\tMobile no. must be numeric."));
        EXPECT_EQ(occurrences(log, "Successfully Posted."), 3);
        EXPECT_EQ(jobState(jobId), 0);
    }
    EXPECT_EQ(poolCount(), queued);
}

TEST_F(DbJobTest, RowThatCannotBeMarkedByItsValuesIsNeverQueued)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    // Values that do not come back as the value they compare equal to; the
    // "half" row's does.
    struct Case {
        const char *name;
        const char *type;
        const char *mappedTo;
        const char *tenth;
        const char *half;
        const char *third;
    };
    const Case cases[] = {
        {"Floats", "FLOAT", "CUSTOM_ID", "0.1", "0.5", "0.3333"},
        {"Fractions", "DATETIME(6)", "CREATE_DATE", "2026-03-01 10:00:00.123456", "2026-03-01 10:00:00",
         "2026-03-01 10:00:00.000001"},
    };
    const int account = addAccount(QStringLiteral("P"), 10, QVariant());
    const QString withdrawn = QStringLiteral("\r\n\t\tMessage withdrawn from the queue: the source row could not be "
                                             "marked. No waiting source row matched the fetched values.");
    int queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString table = name.toUpper();
        src.exec(QStringLiteral("CREATE TABLE %1 (STATUS INT NOT NULL DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(20), "
                                "V %2)").arg(table, QString::fromLatin1(c.type)));
        src.exec(QStringLiteral("INSERT INTO %1 (MSG, PHONE, V) VALUES ('tenth', '1', ?), ('half', '2', ?), "
                                "('third', '3', ?)").arg(table),
                 {QString::fromLatin1(c.tenth), QString::fromLatin1(c.half), QString::fromLatin1(c.third)});
        Mapping mapping = TextAndPhone;
        mapping << JobSettings::MappingRow{QString::fromLatin1(c.mappedTo), QStringLiteral("V")};
        const int jobId = addJob(name, 1, account, settingsFor(src.connectionString(), table, "STATUS", "", mapping));
        // Started twice: the second run finds the unmarked rows again.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            std::shared_ptr<Apartment> job = newJob();
            ASSERT_EQ(start(job, jobId), 1);
            ASSERT_TRUE(waitFor([&] {
                return occurrences(logText(name), "Message Text : tenth Recipient : 1" + withdrawn) >= 2 * run
                    && occurrences(logText(name), "Message Text : third Recipient : 3" + withdrawn) >= 2 * run;
            })) << logText(name).toStdString();
            EXPECT_EQ(jobState(jobId), 1);
            EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.JobError(); }));
            EXPECT_TRUE(stop(job));
            release(job);
            EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'half' "
                                                  "AND JOB_ID = ?"), {jobId}).toInt(), 1);
            EXPECT_EQ(poolCount(), queued + 1);
            EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE STATUS = 0").arg(table)).toInt(), 2);
        }
        ++queued;
        const QString log = logText(name);
        EXPECT_EQ(occurrences(log, "Warning: No id column: rows are marked by their values."), 2);
        EXPECT_EQ(occurrences(log, "Successfully Posted. "), 1);
        EXPECT_FALSE(log.contains("Error while posting messages"));
    }
}

TEST_F(DbJobTest, SessionsDroppedByTheServerAreOpenedAgain)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    createOutbox(src, 1);
    const int jobId = addJob(QStringLiteral("Dropped"), 1, addAccount(QStringLiteral("S"), 5, 10),
                             settingsFor(src.connectionString(), "OUTBOX", "STATUS", "ID", TextAndPhone));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return poolCount() == 1; }));
    // The QOVA database session only polled; the source one counted.
    EXPECT_EQ(m_db->killSessions(), 1);
    EXPECT_EQ(src.killSessions(), 1);
    src.exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES ('after the drop', '5')"));
    ASSERT_TRUE(waitFor([&] { return poolCount() == 2 && jobState(jobId) == 1; })) << logText("Dropped").toStdString();
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'after the drop'"))
                  .toInt(), 1);
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT COUNT(*) FROM OUTBOX WHERE STATUS = 0")).toInt(), 0);
    const QString log = logText(QStringLiteral("Dropped"));
    for (const char *database : {"QOVA database: ", "Source database: "}) {
        SCOPED_TRACE(database);
        EXPECT_EQ(occurrences(log, database + ReconnectingConnection::lostLine(QString())), 1);
        EXPECT_EQ(occurrences(log, database + ReconnectingConnection::backLine()), 1);
    }
    EXPECT_FALSE(log.contains("Error while posting messages"));
    EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.JobError(); }));
    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 0);
    release(job);
}

// The mark of a row waits on a row lock the test holds while one of the
// job's sessions is ended under it: the row is queued once in the end, by a
// later pass, whichever session went.
TEST_F(DbJobTest, SessionEndedWhileARowIsMarkedLeavesTheRowDueOnce)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    struct Case {
        const char *name;
        bool killSource; // else the QOVA database session, whose commit then loses its answer
        QString line;
    };
    const Case cases[] = {
        {"source", true, QStringLiteral("Source database: ") + ReconnectingConnection::lostLine(QString())},
        {"server", false, QStringLiteral("Message Identifier -  ID : 1 Message Text : server row Recipient : 7\r\n\t\t"
                                         "The message was not queued; the source row waits again.")},
    };
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    int queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString table = QStringLiteral("LOCKED_") + name.toUpper();
        src.exec(QStringLiteral("CREATE TABLE %1 (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                                "DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(30))").arg(table));
        src.exec(QStringLiteral("INSERT INTO %1 (MSG, PHONE) VALUES (?, '7')").arg(table), {name + " row"});
        src.exec(QStringLiteral("START TRANSACTION"));
        src.exec(QStringLiteral("SELECT ID FROM %1 WHERE ID = 1 FOR UPDATE").arg(table));
        const int jobId = addJob(name, 1, account, settingsFor(src.connectionString(), table, "STATUS", "ID", TextAndPhone));
        std::shared_ptr<Apartment> job = newJob();
        ASSERT_EQ(start(job, jobId), 1);
        // The mark of this case's table: a session killed in the case before
        // may still be listed with its own.
        qint64 marking = 0;
        ASSERT_TRUE(waitFor([&] {
            marking = m_db->scalar(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ? AND "
                                                  "INFO LIKE ?"),
                                   {src.user(), QStringLiteral("UPDATE%") + table + QLatin1Char('%')}).toLongLong();
            return marking > 0;
        }));
        if (c.killSource)
            m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(marking)); // KILL takes no bound value
        else
            EXPECT_EQ(m_db->killSessions(), 1);
        src.exec(QStringLiteral("COMMIT"));
        ASSERT_TRUE(waitFor([&] {
            return poolCount() == queued + 1 && jobState(jobId) == 1
                && src.scalar(QStringLiteral("SELECT STATUS FROM %1").arg(table)).toInt() == 1;
        })) << logText(name).toStdString();
        EXPECT_TRUE(stop(job));
        release(job);
        ++queued;
        EXPECT_EQ(poolCount(), queued);
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = ?"),
                               {name + " row"}).toInt(), 1);
        const QString log = logText(name);
        EXPECT_TRUE(log.contains(c.line)) << log.toStdString();
        EXPECT_EQ(occurrences(log, "Successfully Posted. "), 1);
        EXPECT_FALSE(log.contains("Error while posting messages"));
        EXPECT_FALSE(log.contains("withdrawn"));
    }
}
