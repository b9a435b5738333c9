#include "common/JobSettings.h"
#include "datafetch/CFetchDB.h"
#include "datafetch/CJob.h"
#include "datafetch/tests/JobTestFixture.h"
#include "platform/com/Apartment.h"
#include "platform/db/ReconnectingConnection.h"
#include "testing/MissingPart.h"
#include "testing/db/OwnDbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

// A job's source database, and where a test says so its server database
// too, on a MariaDB server of the test's own, stopped and started again
// under the running jobs.
class JobRestartTest : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_server = std::make_unique<OwnDbServer>([] { QCoreApplication::processEvents(); });
        if (!m_server->start())
            QOVA_MISSING_PART("no MariaDB server of the test's own: " << m_server->errorString().toStdString());
        m_src = databaseOn(TestDatabase::Contents::Empty);
        ASSERT_TRUE(m_src->isValid()) << m_src->errorText().toStdString();
        ASSERT_NO_FATAL_FAILURE(makeTextJobFolders());
    }

    void TearDown() override
    {
        m_src.reset(); // dropped while their server still runs
        m_db.reset();
        m_server.reset();
        JobTestFixture::TearDown();
    }

    // A fresh database on the test's own server, as TestDatabase makes them
    // on the shared one.
    std::unique_ptr<TestDatabase> databaseOn(TestDatabase::Contents contents)
    {
        const char *names[] = {"QOVA_DB_HOST", "QOVA_DB_PORT", "QOVA_DB_USER", "QOVA_DB_PASSWORD"};
        QHash<QByteArray, QByteArray> saved;
        for (const char *n : names) {
            saved.insert(n, qgetenv(n));
            qputenv(n, m_server->setting(QString::fromLatin1(n)).toUtf8());
        }
        auto made = std::make_unique<TestDatabase>(contents);
        for (const char *n : names)
            qputenv(n, saved.value(n));
        return made;
    }

    // The test's own connections went with the server.
    static void reopen(const TestDatabase &db)
    {
        QSqlDatabase admin = db.database();
        admin.close();
        ASSERT_TRUE(admin.open());
        QSqlQuery(admin).exec(QStringLiteral("USE `%1`").arg(db.name()));
    }

    void serverDatabaseOnOwnServer()
    {
        m_db = databaseOn(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
    }

    int addDbJob(const QString &name, int account)
    {
        return addOutboxJob(*m_src, name, account, m_src->connectionString());
    }

    int queuedWithText(const QString &text) const
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = ?"), {text})
            .toInt();
    }

    std::unique_ptr<OwnDbServer> m_server;
    std::unique_ptr<TestDatabase> m_src;
};

TEST_F(JobRestartTest, JobsRideOutARestartOfTheirDatabaseServer)
{
    ASSERT_NO_FATAL_FAILURE(serverDatabaseOnOwnServer());
    const int account = addAccount(QStringLiteral("S"), 5, 10);
    const int dbJobId = addDbJob(QStringLiteral("Rows"), account);
    m_src->exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES ('row before', '1')"));

    const int textJobId = addJob(QStringLiteral("Files"), 2, account, JobSettings::textJobText(textJob()));
    writeFile(folder("unsent") + "/before.msg", "to=2\r\nmessage=file before\r\n");

    std::shared_ptr<Apartment> dbJob = newJob();
    std::shared_ptr<Apartment> textJob = newJob();
    ASSERT_EQ(start(dbJob, dbJobId), 1);
    ASSERT_EQ(start(textJob, textJobId), 1);
    ASSERT_TRUE(waitFor([&] { return queuedWithText("row before") == 1 && queuedWithText("file before") == 1; }));

    ASSERT_TRUE(m_server->stop()) << m_server->errorString().toStdString();
    // Arrives while the server is away: the text job finds it and cannot
    // queue it.
    writeFile(folder("unsent") + "/during.msg", "to=3\r\nmessage=file during\r\n");
    const QString lost = ReconnectingConnection::lostLine(QString());
    ASSERT_TRUE(waitFor([&] { return logText("Rows").contains(lost) && logText("Files").contains(lost); }))
        << logText("Rows").toStdString() << logText("Files").toStdString();
    ASSERT_TRUE(m_server->start()) << m_server->errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(reopen(*m_db));
    ASSERT_NO_FATAL_FAILURE(reopen(*m_src));

    m_src->exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES ('row after', '4')"));
    ASSERT_TRUE(waitFor([&] {
        return queuedWithText("row after") == 1 && queuedWithText("file during") == 1 && jobState(dbJobId) == 1
            && jobState(textJobId) == 1;
    }, 30000)) << logText("Rows").toStdString() << logText("Files").toStdString();
    writeFile(folder("unsent") + "/after.msg", "to=5\r\nmessage=file after\r\n");
    ASSERT_TRUE(waitFor([&] { return queuedWithText("file after") == 1; }));

    for (const char *text : {"row before", "file before", "file during", "row after", "file after"})
        EXPECT_EQ(queuedWithText(QString::fromLatin1(text)), 1) << text;
    EXPECT_EQ(poolCount(), 5);
    EXPECT_EQ(m_src->scalar(QStringLiteral("SELECT COUNT(*) FROM OUTBOX WHERE STATUS = 0")).toInt(), 0);
    EXPECT_EQ(QDir(folder("sent")).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QDir(folder("error")).entryList(QDir::Files).isEmpty());
    for (const auto &[job, name] : {std::pair{dbJob, "Rows"}, std::pair{textJob, "Files"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.JobError(); }));
        EXPECT_GE(occurrences(logText(name), ReconnectingConnection::backLine()), 1);
        EXPECT_FALSE(logText(name).contains("Error while posting messages"));
        EXPECT_FALSE(logText(name).contains(m_db->password()));
    }
    EXPECT_TRUE(stop(dbJob));
    EXPECT_TRUE(stop(textJob));
    EXPECT_EQ(jobState(dbJobId), 0);
    EXPECT_EQ(jobState(textJobId), 0);
    release(dbJob);
    release(textJob);
}

TEST_F(JobRestartTest, SourceAwayIsAnErrorStateOnlyWhileItLasts)
{
    const int jobId = addDbJob(QStringLiteral("Away"), addAccount(QStringLiteral("S"), 5, 10));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    EXPECT_EQ(jobState(jobId), 1);

    ASSERT_TRUE(m_server->stop()) << m_server->errorString().toStdString();
    ASSERT_TRUE(waitFor([&] { return jobState(jobId) == 2; })) << logText("Away").toStdString();
    EXPECT_TRUE(logText("Away").contains(QStringLiteral("Source database: ")
                                         + ReconnectingConnection::lostLine(QString())));
    EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.JobError(); }));
    EXPECT_TRUE(job->call<CJob>([](CJob &j) { return j.dbJob()->timerArmed(); }));

    ASSERT_TRUE(m_server->start()) << m_server->errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(reopen(*m_src));
    m_src->exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES ('row after', '4')"));
    ASSERT_TRUE(waitFor([&] { return queuedWithText("row after") == 1 && jobState(jobId) == 1; }, 30000))
        << logText("Away").toStdString();
    EXPECT_EQ(m_src->scalar(QStringLiteral("SELECT STATUS FROM OUTBOX")).toInt(), 1);
    const QString log = logText(QStringLiteral("Away"));
    EXPECT_EQ(occurrences(log, QStringLiteral("Source database: ") + ReconnectingConnection::backLine()), 1);
    EXPECT_FALSE(log.contains("QOVA database: "));
    EXPECT_FALSE(log.contains("Error while posting messages"));
    EXPECT_FALSE(log.contains(m_src->password()));
    EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.JobError(); }));
    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 0);
    release(job);
    EXPECT_EQ(poolCount(), 1);
}
