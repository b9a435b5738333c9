#include "common/JobSettings.h"
#include "datafetch/CJob.h"
#include "datafetch/FetchStatements.h"
#include "datafetch/tests/JobTestFixture.h"
#include "platform/com/Apartment.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "testing/db/TcpRelay.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <thread>

namespace {

QStringList names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

const QString HeldMark = QStringLiteral("The source database connection was lost while the row was marked; the row is "
                                        "set waiting again once the source database is back.");
const QString HeldCommit = QStringLiteral("The answer to the queue commit was lost; the message is settled once the "
                                          "QOVA database is back.");
const QString WaitsAgain = QStringLiteral("The message was not queued; the source row waits again.");

} // namespace

// Rows and files whose outcome a cut connection left open: the job settles
// each before it takes anything again, and a later start settles what a
// stop left.
class SettlementTest : public JobTestFixture
{
protected:
    void SetUp() override
    {
        JobTestFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_account = addAccount(QStringLiteral("S"), 5, 10);
    }

    // A relay in front of db's server, and db's connection string through it.
    static std::unique_ptr<TcpRelay> relayTo(const TestDatabase &db, QString *viaRelay)
    {
        auto relay = std::make_unique<TcpRelay>(db.host(), quint16(db.port()));
        EXPECT_TRUE(relay->start());
        *viaRelay = db.connectionString();
        viaRelay->replace(QRegularExpression(QStringLiteral("PORT=[0-9]+")),
                          QStringLiteral("PORT=%1").arg(relay->port()));
        return relay;
    }

    // An OUTBOX table holding one waiting row whose text is the job's name
    // and " message", and a database job over it.
    int addOutboxJob(TestDatabase &src, const QString &name, const QString &sourceConnection)
    {
        const int jobId = JobTestFixture::addOutboxJob(src, name, m_account, sourceConnection);
        src.exec(QStringLiteral("INSERT INTO OUTBOX (MSG, PHONE) VALUES (?, '7')"), {name + QStringLiteral(" message")});
        return jobId;
    }

    // Waits until the job queued its row once and marked it, stops it and
    // checks that its log says once why the row was held and that it is done.
    void expectRowQueuedOnce(TestDatabase &src, std::shared_ptr<Apartment> &job, int jobId, const QString &name,
                             const QString &heldLine)
    {
        ASSERT_TRUE(waitFor([&] {
            return queuedWithText(name + QStringLiteral(" message")) == 1 && jobState(jobId) == 1
                && src.scalar(QStringLiteral("SELECT STATUS FROM OUTBOX")).toInt() == 1;
        }, 30000)) << logText(name).toStdString();
        EXPECT_TRUE(stop(job));
        release(job);
        EXPECT_EQ(poolCount(), 1);
        const QString log = logText(name);
        EXPECT_EQ(occurrences(log, heldLine), 1);
        EXPECT_EQ(occurrences(log, WaitsAgain), 1);
        EXPECT_EQ(occurrences(log, "Successfully Posted. "), 1);
        EXPECT_FALSE(log.contains("could not be set waiting again"));
        EXPECT_FALSE(QFile::exists(pendingFile(jobId)));
    }

    // A statement of the account's sessions that reads as `like` runs: one
    // that waits on the test's lock, since it is seen at all.
    bool runs(const QString &user, const QString &like) const
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ? AND "
                                           "INFO LIKE ?"),
                            {user, like})
                   .toInt()
               > 0;
    }

    int queuedWithText(const QString &text) const
    {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = ?"), {text})
            .toInt();
    }

    QString pendingFile(int jobId) const { return m_home.filePath(QStringLiteral("job_%1.pending").arg(jobId)); }

    int m_account = 0;
};

// The mark's connection is cut while the mark waits on a row lock; the
// server carries the mark out once the lock goes, though the job never heard.
TEST_F(SettlementTest, MarkWhoseConnectionIsCutIsSetWaitingAgainAndTheRowQueuedOnce)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    QString viaRelay;
    std::unique_ptr<TcpRelay> relay = relayTo(src, &viaRelay);
    const int jobId = addOutboxJob(src, QStringLiteral("Cut"), viaRelay);
    src.exec(QStringLiteral("START TRANSACTION"));
    src.exec(QStringLiteral("SELECT ID FROM OUTBOX WHERE ID = 1 FOR UPDATE"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId), 1);
    ASSERT_TRUE(waitFor([&] { return runs(src.user(), QStringLiteral("UPDATE%OUTBOX%")); }));
    relay->cut();
    const QString lost = QStringLiteral("Source database: ") + ReconnectingConnection::lostLine(QString());
    ASSERT_TRUE(waitFor([&] { return logText("Cut").contains(lost); })) << logText("Cut").toStdString();
    src.exec(QStringLiteral("COMMIT"));

    ASSERT_NO_FATAL_FAILURE(expectRowQueuedOnce(src, job, jobId, QStringLiteral("Cut"), HeldMark));
}

// The QOVA database's commit is held in the relay while both of the job's
// sessions are ended, as a restart of their server would: nothing was
// committed, and the source row is set waiting again on a session checked
// first.
TEST_F(SettlementTest, LostCommitFoundAbsentSetsTheRowWaitingOnceTheSourceIsBack)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    const int jobId = addOutboxJob(src, QStringLiteral("Both"), src.connectionString());
    QString viaRelay;
    std::unique_ptr<TcpRelay> relay = relayTo(*m_db, &viaRelay);
    src.exec(QStringLiteral("START TRANSACTION"));
    src.exec(QStringLiteral("SELECT ID FROM OUTBOX WHERE ID = 1 FOR UPDATE"));
    std::shared_ptr<Apartment> job = newJob();
    ASSERT_EQ(start(job, jobId, 1, viaRelay), 1);
    ASSERT_TRUE(waitFor([&] { return runs(src.user(), QStringLiteral("UPDATE%OUTBOX%")); }));
    relay->holdRequests();
    src.exec(QStringLiteral("COMMIT"));
    ASSERT_TRUE(waitFor([&] { return relay->heldRequestBytes() > 0; })); // the commit
    EXPECT_EQ(src.scalar(QStringLiteral("SELECT STATUS FROM OUTBOX")).toInt(), 1);
    EXPECT_EQ(src.killSessions(), 1);
    EXPECT_EQ(m_db->killSessions(), 1);
    relay->resume();

    ASSERT_NO_FATAL_FAILURE(expectRowQueuedOnce(src, job, jobId, QStringLiteral("Both"), HeldCommit));
}

// A commit whose answer is lost, then a stop before the QOVA database comes
// back: the next start settles it before it takes anything, whether the
// commit went through or not.
TEST_F(SettlementTest, StopDuringALostCommitIsSettledByTheNextStart)
{
    QOVA_TEST_DATABASE(src, TestDatabase::Contents::Empty);
    ASSERT_NO_FATAL_FAILURE(makeTextJobFolders());
    struct Case {
        const char *name;
        bool textJob;
        bool committed; // the server got the commit before the cut
    };
    const Case cases[] = {
        {"RowsCommitted", false, true},
        {"RowsNotCommitted", false, false},
        {"FilesCommitted", true, true},
        {"FilesNotCommitted", true, false},
    };
    int queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        src.exec(QStringLiteral("DROP TABLE IF EXISTS OUTBOX"));
        const QString text = name + QStringLiteral(" message");
        const int jobId = c.textJob ? addJob(name, 2, m_account, JobSettings::textJobText(textJob()))
                                    : addOutboxJob(src, name, src.connectionString());
        QString viaRelay;
        std::unique_ptr<TcpRelay> relay = relayTo(*m_db, &viaRelay);
        // The row's mark, or the file's queue insert, waits on the test's lock.
        TestDatabase &locked = c.textJob ? *m_db : src;
        locked.exec(QStringLiteral("START TRANSACTION"));
        locked.exec(c.textJob ? QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL FOR UPDATE")
                              : QStringLiteral("SELECT ID FROM OUTBOX WHERE ID = 1 FOR UPDATE"));
        std::shared_ptr<Apartment> job = newJob();
        ASSERT_EQ(start(job, jobId, 1, viaRelay), 1);
        if (c.textJob) {
            QFile file(folder("unsent") + QStringLiteral("/m.msg"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("to=1\r\nmessage=" + text.toUtf8() + "\r\n");
        }
        ASSERT_TRUE(waitFor([&] {
            return runs(locked.user(), c.textJob ? QStringLiteral("INSERT%") : QStringLiteral("UPDATE%"));
        }));
        relay->holdRequests();
        locked.exec(QStringLiteral("COMMIT"));
        ASSERT_TRUE(waitFor([&] { return relay->heldRequestBytes() > 0; })); // the commit
        relay->cut(c.committed);
        if (c.committed) {
            ASSERT_TRUE(waitFor([&] { return queuedWithText(text) == 1; }));
        }
        relay.reset(); // the QOVA database stays away
        const QString lost = QStringLiteral("QOVA database: ") + ReconnectingConnection::lostLine(QString());
        ASSERT_TRUE(waitFor([&] { return logText(name).contains(lost); })) << logText(name).toStdString();
        EXPECT_TRUE(stop(job));
        release(job);
        EXPECT_TRUE(QFile::exists(pendingFile(jobId)));

        job = newJob();
        ASSERT_EQ(start(job, jobId), 1);
        ASSERT_TRUE(waitFor([&] {
            const bool settled = c.textJob ? names(folder("sent")) == QStringList({"m.msg"})
                                           : src.scalar(QStringLiteral("SELECT STATUS FROM OUTBOX")).toInt() == 1;
            return settled && queuedWithText(text) == 1 && occurrences(logText(name), HeldCommit) == 1
                && !QFile::exists(pendingFile(jobId));
        }, 30000)) << logText(name).toStdString();
        EXPECT_TRUE(stop(job));
        release(job);
        EXPECT_EQ(poolCount(), ++queued);
        EXPECT_TRUE(names(folder("unsent")).isEmpty());
        EXPECT_TRUE(names(folder("error")).isEmpty());
        const QString log = logText(name);
        EXPECT_TRUE(log.contains("Items left unsettled by the previous run: 1. They are settled before the first fetch."))
            << log.toStdString();
        if (c.textJob) {
            EXPECT_EQ(occurrences(log, "Message posted successfully"), 1);
            EXPECT_EQ(occurrences(log, "The message was not queued; the file is taken again."), c.committed ? 0 : 1);
            QFile::remove(folder("sent") + QStringLiteral("/m.msg"));
        } else {
            EXPECT_EQ(occurrences(log, "Successfully Posted. "), 1);
            EXPECT_EQ(occurrences(log, WaitsAgain), c.committed ? 0 : 1);
        }
    }
}

// The look-up of a lost commit's queue row waits for that commit, which the
// old session may still be running, instead of answering "absent" too early.
TEST_F(SettlementTest, LookUpOfAQueueRowWaitsForACommitInFlight)
{
    DbConnection writer;
    ASSERT_TRUE(writer.open(m_db->connectionString())) << writer.lastError().toStdString();
    ASSERT_TRUE(writer.beginTransaction());
    ASSERT_TRUE(writer.execute(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (MESSAGE_TEXT) VALUES ('in flight')")));
    const std::optional<DbResultSet> inserted = writer.query(QStringLiteral("SELECT LAST_INSERT_ID()"));
    ASSERT_TRUE(inserted && !inserted->isEmpty());
    const qint64 id = inserted->value(0).toLongLong();

    std::atomic<bool> answered{false};
    bool found = false;
    QString error;
    const QString con = m_db->connectionString();
    std::thread lookUp([&] {
        DbConnection reader;
        if (reader.open(con)) {
            const std::optional<DbResultSet> rows = reader.query(FetchStatements::queuedRow(QStringLiteral("MYSQL")), {id});
            found = rows && !rows->isEmpty();
            error = rows ? QString() : reader.lastError();
        } else {
            error = reader.lastError();
        }
        answered = true;
    });
    // Either it waits on the row the commit in flight holds, or it answered.
    const bool waited = waitFor([&] {
        return answered || runs(m_db->user(), QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL%"));
    });
    const bool early = answered;
    EXPECT_TRUE(writer.commit()) << writer.lastError().toStdString();
    lookUp.join();
    EXPECT_TRUE(waited);
    EXPECT_FALSE(early) << "answered while the commit was in flight";
    EXPECT_TRUE(found) << error.toStdString();
}
