#include "datafetch/tests/JobTestFixture.h"

#include "common/CTimeout.h"
#include "datafetch/CJob.h"
#include "datafetch/DataFetchServer.h"
#include "datafetch/FetchJob.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "testing/MissingPart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QThread>

void JobTestFixture::SetUp()
{
    if (!TestDatabase::available())
        QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
    ASSERT_TRUE(m_home.isValid());
    m_oldHome = qgetenv("QOVA_HOME");
    qputenv("QOVA_HOME", m_home.path().toUtf8());
    CTimeout::setTimeUnitMs(TimeUnitMs);
    m_db = std::make_unique<TestDatabase>();
    ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
}

void JobTestFixture::TearDown()
{
    m_db.reset();
    CTimeout::setTimeUnitMs(1000);
    if (m_oldHome.isEmpty())
        qunsetenv("QOVA_HOME");
    else
        qputenv("QOVA_HOME", m_oldHome);
}

int JobTestFixture::addAccount(const QString &type, const QVariant &pollInterval, const QVariant &maxMessages,
                               const QString &sourceAddr, int destTon, int destNpi)
{
    QSqlQuery q = m_db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, DATAPOLL_INTERVAL, MAX_MESSAGES, "
                                            "SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {QStringLiteral("Conn"), type, pollInterval, maxMessages, sourceAddr, destTon, destNpi});
    return q.lastInsertId().toInt();
}

int JobTestFixture::addJob(const QString &name, int type, int outAccount, const QString &settings)
{
    QSqlQuery q = m_db->exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) "
                                            "VALUES (?, ?, 1, ?, ?)"),
                             {name, type, outAccount, settings});
    return q.lastInsertId().toInt();
}

int JobTestFixture::addOutboxJob(TestDatabase &src, const QString &name, int account, const QString &sourceConnection)
{
    src.exec(QStringLiteral("CREATE TABLE OUTBOX (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, STATUS INT NOT NULL "
                            "DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(30))"));
    JobSettings::DatabaseJob d;
    d.dbType = QStringLiteral("MYSQL");
    d.connectionString = sourceConnection;
    d.tableName = QStringLiteral("OUTBOX");
    d.statusColumn = QStringLiteral("STATUS");
    d.idColumn = QStringLiteral("ID");
    d.mapping = {{"MESSAGE_TEXT", "MSG"}, {"MESSAGE_TO", "PHONE"}};
    d.every = QStringLiteral("1");
    return addJob(name, 1, account, JobSettings::databaseJobText(d));
}

int JobTestFixture::jobState(int jobId) const
{
    return m_db->scalar(QStringLiteral("SELECT STATE FROM SMS_JOBS WHERE ID = ?"), {jobId}).toInt();
}

int JobTestFixture::poolCount() const
{
    return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt();
}

std::shared_ptr<Apartment> JobTestFixture::newJob()
{
    std::shared_ptr<Apartment> job = DataFetchServer::createJob();
    EXPECT_TRUE(job && job->isRunning());
    return job;
}

qint16 JobTestFixture::start(const std::shared_ptr<Apartment> &job, int jobId, int systemUser,
                             const QString &serverConnection)
{
    const QString con = serverConnection.isEmpty() ? m_db->connectionString() : serverConnection;
    return job->call<CJob>([&](CJob &j) { return j.StartJob(jobId, QStringLiteral("MYSQL"), con, systemUser); });
}

bool JobTestFixture::stop(const std::shared_ptr<Apartment> &job)
{
    return job->call<CJob>([](CJob &j) { return j.StopJob(); });
}

void JobTestFixture::release(std::shared_ptr<Apartment> &job)
{
    if (job)
        DataFetchServer::host()->releaseApartment(job);
    job.reset();
}

void JobTestFixture::expectPolling(int jobId, qint32 seconds, int &queued,
                                   const std::function<const FetchJob *(const CJob &)> &part)
{
    std::shared_ptr<Apartment> job = newJob();
    // The timer is read in the call that starts the job: one period later a
    // pass may already run, and the timer rests while it does.
    const QString con = m_db->connectionString();
    bool armed = false;
    const qint16 started = job->call<CJob>([&](CJob &j) {
        const qint16 result = j.StartJob(jobId, QStringLiteral("MYSQL"), con, 1);
        armed = part(j)->timerArmed();
        return result;
    });
    ASSERT_EQ(started, 1);
    EXPECT_EQ(job->call<CJob>([&](CJob &j) { return part(j)->pollSeconds(); }), seconds);
    EXPECT_TRUE(armed);
    EXPECT_TRUE(waitFor([&] { return poolCount() == queued + 1; })); // the timer ticks
    ++queued;
    EXPECT_TRUE(stop(job));
    release(job);
}

void JobTestFixture::makeTextJobFolders()
{
    ASSERT_TRUE(m_folders.isValid());
    for (const char *sub : {"unsent", "sent", "error"})
        ASSERT_TRUE(QDir(m_folders.path()).mkdir(QString::fromLatin1(sub)));
}

JobSettings::TextJob JobTestFixture::textJob(const QString &ext, const QString &maxSent, const QString &every) const
{
    JobSettings::TextJob t;
    t.unsent = folder("unsent");
    t.sent = folder("sent");
    t.error = folder("error");
    t.ext = ext;
    t.maxSent = maxSent;
    t.maxError = QStringLiteral("0");
    t.every = every;
    return t;
}

QString JobTestFixture::logText(const QString &jobName) const
{
    QFile f(m_home.filePath(jobName + QStringLiteral("[01].log")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

int JobTestFixture::occurrences(const QString &text, const QString &what)
{
    return int(text.count(what));
}

bool JobTestFixture::waitFor(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}
