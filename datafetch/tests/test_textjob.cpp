#include "common/JobSettings.h"
#include "datafetch/CFetchText.h"
#include "datafetch/CJob.h"
#include "datafetch/JobContext.h"
#include "datafetch/tests/JobTestFixture.h"
#include "platform/com/Apartment.h"
#include "platform/db/ReconnectingConnection.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TextJobTest : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(makeTextJobFolders());
        m_account = addAccount(QStringLiteral("S"), 5, 10, QStringLiteral("SRC"), 1, 1);
    }

    int addTextJob(const QString &name, const QString &ext = QStringLiteral("*.msg"),
                   const QString &maxSent = QStringLiteral("0"), const QString &every = QStringLiteral("1"),
                   const QString &unsent = QString(), const QString &sent = QString())
    {
        JobSettings::TextJob t = textJob(ext, maxSent, every);
        if (!unsent.isNull())
            t.unsent = unsent;
        if (!sent.isNull())
            t.sent = sent;
        return addJob(name, 2, m_account, JobSettings::textJobText(t));
    }

    int m_account = 0;
};

// Passes run by hand on this thread, so that each write falls between two
// known polls; the timer is armed for longer than the test takes.
TEST_F(TextJobTest, FileStillBeingWrittenWaitsUntilItStandsStillForAPoll)
{
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    struct Step {
        QByteArray append;    // written to the file before the poll
        int modifiedOffset;   // its modification time, seconds after base
    };
    struct Case {
        const char *name;
        QList<Step> writes; // one a poll; the file then stands still
        QString expectedText;
    };
    const Case cases[] = {
        {"two halves", {{"to=123\r\nmessage=First half", 0}, {" and second half\r\n", 1}},
         QStringLiteral("First half and second half")},
        // Rewritten to the same size: only the modification time tells.
        {"same size", {{"to=123\r\nmessage=AAAA\r\n", 0}, {"", 2}}, QStringLiteral("AAAA")},
        {"three pieces", {{"to=1", 0}, {"23\r\nmessage=Hel", 1}, {"lo\r\n", 2}}, QStringLiteral("Hello")},
    };
    const JobSettings::TextJob t = textJob(QStringLiteral("*.msg"), QStringLiteral("0"), QStringLiteral("100000"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = poolCount();
        JobContext context;
        context.JobLogFile = m_home.filePath(QStringLiteral("Settle.log"));
        CFetchText job(context);
        ASSERT_EQ(job.StartTextJob("1", 1, "Settle", m_account, "MYSQL", m_db->connectionString(),
                                   JobSettings::textJobText(t)),
                  1);
        const QString path = folder("unsent") + "/m.msg";
        for (const Step &step : c.writes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(step.append);
            f.close();
            ASSERT_TRUE(f.open(QIODevice::Append));
            ASSERT_TRUE(f.setFileTime(base.addSecs(step.modifiedOffset), QFileDevice::FileModificationTime));
            f.close();
            job.SendMessagesFromTextFile();
            EXPECT_EQ(poolCount(), before);
            EXPECT_EQ(names(folder("unsent")), QStringList({"m.msg"}));
        }
        job.SendMessagesFromTextFile(); // unchanged since the previous poll
        EXPECT_EQ(poolCount(), before + 1);
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL ORDER BY ID DESC LIMIT 1"))
                      .toString(),
                  c.expectedText);
        EXPECT_TRUE(names(folder("unsent")).isEmpty());
        EXPECT_EQ(names(folder("error")), QStringList());
        job.SendMessagesFromTextFile();
        EXPECT_EQ(poolCount(), before + 1);
        job.StopTextJob();
    }
}

TEST_F(TextJobTest, QueuesGoodFilesAndSortsOutBadOnes)
{
    writeFile(folder("unsent") + "/a.msg", "to=123\r\nmessage=Hello\r\ncustomid=17\r\n");
    writeFile(folder("unsent") + "/b.msg", "message=nobody\r\n");
    writeFile(folder("unsent") + "/c.dat", "to=1\r\nmessage=not matched\r\n");
    writeFile(folder("sent") + "/a.msg", "old");
    writeFile(folder("error") + "/testwrite.txt", "keep me");
    ASSERT_TRUE(QDir(folder("unsent")).mkdir(QStringLiteral("sub.msg")));
    const int jobId = addTextJob(QStringLiteral("Files"));

    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId, 3), 1);
    EXPECT_EQ(jobState(jobId), 1);
    for (const char *f : {"unsent", "sent", "error"})
        for (const QString &n : names(folder(f)))
            EXPECT_FALSE(n.startsWith(QLatin1String(CFetchText::ProbePrefix))) << n.toStdString();
    EXPECT_EQ(readFile(folder("error") + "/testwrite.txt"), "keep me");

    ASSERT_TRUE(waitFor([&] { return logText("Files").contains("Completed processing new messages : "); }));
    EXPECT_EQ(poolCount(), 1);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Hello' AND "
                                          "MESSAGE_TO = '123' AND CUSTOM_ID = '17' AND AGENT_ID = 9997 AND USER_ID = 3 "
                                          "AND JOB_ID = ? AND ACCOUNT_ID = ? AND SENDER_ADDRESS = 'SRC'"),
                            {jobId, m_account}).toInt(), 1);
    EXPECT_EQ(names(folder("unsent")), QStringList({"c.dat"}));
    EXPECT_TRUE(QFileInfo(folder("unsent") + "/sub.msg").isDir());
    EXPECT_EQ(readFile(folder("sent") + "/a.msg"), "to=123\r\nmessage=Hello\r\ncustomid=17\r\n");
    EXPECT_EQ(names(folder("error")), QStringList({"b.msg", "testwrite.txt"}));
    const QString log = logText(QStringLiteral("Files"));
    EXPECT_TRUE(log.contains("Message Rejected (b.msg). Message recipient cannot be blank."));
    EXPECT_EQ(occurrences(log, "Message posted successfully"), 1);
    EXPECT_EQ(occurrences(log, "Message posting failed"), 1);
    EXPECT_EQ(occurrences(log, "Unsent messages found, initiating message posting..."), 1);

    EXPECT_TRUE(stop(job));
    EXPECT_EQ(jobState(jobId), 0);
    release(job);
}

TEST_F(TextJobTest, TrimsSentAfterAPassThatHandledFiles)
{
    for (int i = 1; i <= 12; ++i)
        writeFile(folder("sent") + QStringLiteral("/s%1.msg").arg(i, 2, 10, QLatin1Char('0')), "x");
    writeFile(folder("sent") + "/keep.dat", "x");
    writeFile(folder("unsent") + "/only.dat", "x");
    const int idleId = addTextJob(QStringLiteral("NoMatch"), QStringLiteral("*.msg"), QStringLiteral("10"));
    std::shared_ptr<Apartment> idle = newJob();
    ASSERT_EQ(start(idle, idleId), 1);
    QThread::msleep(20 * TimeUnitMs);
    EXPECT_TRUE(stop(idle));
    release(idle);
    EXPECT_FALSE(logText("NoMatch").contains("Message posting completed"));
    EXPECT_EQ(names(folder("sent")).size(), 13);

    writeFile(folder("unsent") + "/bad.msg", "to=x\r\n"); // to ERROR: SENT keeps its 12 matching files
    const int jobId = addTextJob(QStringLiteral("Trim"), QStringLiteral("*.msg"), QStringLiteral("10"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return logText("Trim").contains("Completed processing new messages : "); }));
    EXPECT_TRUE(stop(job));
    release(job);
    QStringList expected;
    for (int i = 3; i <= 12; ++i)
        expected << QStringLiteral("s%1.msg").arg(i, 2, 10, QLatin1Char('0'));
    expected.prepend(QStringLiteral("keep.dat"));
    EXPECT_EQ(names(folder("sent")), expected);
    EXPECT_EQ(names(folder("error")), QStringList({"bad.msg"}));
}

TEST_F(TextJobTest, StartRefusals)
{
    struct Case {
        const char *name;
        QString unsent;
        QString sent;
        QString every;
        QStringList lines;
    };
    const QString missing = folder("nowhere");
    const Case cases[] = {
        {"same", folder("unsent"), folder("unsent") + "/", "1",
         {"The UNSENT folder must differ from the SENT and ERROR folders. Cannot start Job."}},
        {"missing", missing, QString(), "1",
         {"Checking existence of UNSENT folder...", "The path " + missing + " does not exist. Cannot start Job."}},
        {"every0", QString(), QString(), "0",
         {"Poll frequency must be at least 1 second.",
          "Error occurred while loading Text Fetch settings.Sub:StartTextJob()"}},
        {"every04", QString(), QString(), "0.4", {"Poll frequency must be at least 1 second."}},
        {"everyempty", QString(), QString(), "", {"Error occurred while loading Text Fetch settings.Sub:StartTextJob()"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const int jobId = addTextJob(name, QStringLiteral("*.msg"), QStringLiteral("0"), c.every, c.unsent, c.sent);
        std::shared_ptr<Apartment> job = newJob();
        EXPECT_EQ(start(job, jobId), 2);
        EXPECT_EQ(jobState(jobId), 0);
        const QString log = logText(name);
        for (const QString &line : c.lines)
            EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(log.contains("Job " + name + " could not be started."));
        release(job);
    }
}

TEST_F(TextJobTest, PollFrequencyIsRoundedHalfToEvenAndPolls)
{
    const struct {
        const char *every;
        qint32 seconds;
    } cases[] = {{"1.5", 2}, {"2.5", 2}, {"3.5", 4}};
    int queued = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.every);
        writeFile(folder("unsent") + "/m.msg", "to=1\r\nmessage=m\r\n");
        const int jobId = addTextJob(QStringLiteral("Every"), QStringLiteral("*.msg"), QStringLiteral("0"),
                                     QString::fromLatin1(c.every));
        ASSERT_NO_FATAL_FAILURE(expectPolling(jobId, c.seconds, queued, [](const CJob &j) { return j.textJob(); }));
    }
}

TEST_F(TextJobTest, QueuedFileThatCannotBeMovedLeavesUnsent)
{
    const int jobId = addTextJob(QStringLiteral("NoSent"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    // The SENT folder goes away after the start.
    ASSERT_TRUE(QDir(folder("sent")).removeRecursively());
    writeFile(folder("unsent") + "/m.msg", "to=1\r\nmessage=once\r\n");
    ASSERT_TRUE(waitFor([&] { return logText("NoSent").contains("Completed processing new messages : "); }));
    QThread::msleep(20 * TimeUnitMs);
    EXPECT_TRUE(stop(job));
    release(job);
    EXPECT_EQ(poolCount(), 1);
    EXPECT_TRUE(names(folder("unsent")).isEmpty());
    EXPECT_TRUE(logText("NoSent").contains("Message queued but file could not be moved: m.msg"));
    EXPECT_EQ(jobState(jobId), 0);
}

TEST_F(TextJobTest, StopInTheMiddleOfAPass)
{
    constexpr int Files = 200;
    for (int i = 0; i < Files; ++i)
        writeFile(folder("unsent") + QStringLiteral("/f%1.msg").arg(i, 3, 10, QLatin1Char('0')), "to=1\r\nmessage=m\r\n");
    const int jobId = addTextJob(QStringLiteral("StopText"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return poolCount() >= 1; }));
    EXPECT_TRUE(stop(job));
    const int queued = poolCount();
    ASSERT_TRUE(waitFor([&] { return logText("StopText").contains("Message posting completed "); }));
    QThread::msleep(10 * TimeUnitMs);
    EXPECT_EQ(poolCount(), queued);
    EXPECT_LT(queued, Files);
    EXPECT_EQ(names(folder("sent")).size(), queued);
    EXPECT_EQ(names(folder("unsent")).size(), Files - queued);
    const QString log = logText(QStringLiteral("StopText"));
    EXPECT_LT(log.indexOf("Message posting aborted"), log.indexOf("Message posting completed "));
    EXPECT_GE(log.indexOf("Message posting aborted"), 0);
    EXPECT_FALSE(log.contains("Completed processing new messages"));
    EXPECT_EQ(jobState(jobId), 0);
    EXPECT_FALSE(job->call<CJob>([](CJob &j) { return j.textJob()->timerArmed(); }));
    release(job);
}

TEST_F(TextJobTest, SessionDroppedByTheServerIsOpenedAgainBeforeAFileIsQueued)
{
    const int jobId = addTextJob(QStringLiteral("Dropped"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    EXPECT_EQ(m_db->killSessions(), 1);
    writeFile(folder("unsent") + "/m.msg", "to=1\r\nmessage=after the drop\r\n");
    ASSERT_TRUE(waitFor([&] { return poolCount() == 1 && names(folder("unsent")).isEmpty(); }))
        << logText("Dropped").toStdString();
    EXPECT_EQ(names(folder("sent")), QStringList({"m.msg"}));
    EXPECT_TRUE(names(folder("error")).isEmpty());
    EXPECT_EQ(jobState(jobId), 1);
    const QString log = logText(QStringLiteral("Dropped"));
    EXPECT_EQ(occurrences(log, "QOVA database: " + ReconnectingConnection::lostLine(QString())), 1);
    EXPECT_EQ(occurrences(log, "QOVA database: " + ReconnectingConnection::backLine()), 1);
    EXPECT_FALSE(log.contains("Error while processing message"));
    EXPECT_TRUE(stop(job));
    release(job);
}

// The queue insert waits on the test's lock of the whole queue while the
// job's session is ended under it: the file stays and a later pass queues it
// once.
TEST_F(TextJobTest, SessionEndedUnderAQueueInsertLeavesTheFileDueOnce)
{
    const int jobId = addTextJob(QStringLiteral("Cut"));
    m_db->exec(QStringLiteral("START TRANSACTION"));
    m_db->exec(QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL FOR UPDATE"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    writeFile(folder("unsent") + "/m.msg", "to=1\r\nmessage=cut once\r\n");
    qint64 inserting = 0;
    ASSERT_TRUE(waitFor([&] {
        inserting = m_db->scalar(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ? AND "
                                                "INFO LIKE 'INSERT%'"), {m_db->user()}).toLongLong();
        return inserting > 0;
    }));
    m_db->exec(QStringLiteral("KILL CONNECTION %1").arg(inserting)); // KILL takes no bound value
    m_db->exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(waitFor([&] { return poolCount() == 1 && names(folder("sent")) == QStringList({"m.msg"}); }))
        << logText("Cut").toStdString();
    EXPECT_TRUE(stop(job));
    release(job);
    EXPECT_EQ(poolCount(), 1);
    EXPECT_TRUE(names(folder("unsent")).isEmpty());
    EXPECT_TRUE(names(folder("error")).isEmpty());
    const QString log = logText(QStringLiteral("Cut"));
    EXPECT_EQ(occurrences(log, "QOVA database: " + ReconnectingConnection::lostLine(QString())), 1);
    EXPECT_EQ(occurrences(log, "Message posted successfully"), 1);
    EXPECT_FALSE(log.contains("Error while processing message"));
    EXPECT_EQ(jobState(jobId), 0);
}
