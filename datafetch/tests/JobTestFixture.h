#pragma once

#include "common/JobSettings.h"
#include "testing/db/TestDatabase.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

class Apartment;
class CJob;
class FetchJob;

// A server test database, a program folder of its own and a shrunken timer
// unit for live job tests; CJobs run on apartments as the management
// program runs them.
class JobTestFixture : public ::testing::Test
{
protected:
    static constexpr int TimeUnitMs = 10;

    void SetUp() override;
    void TearDown() override;

    // An SMS_ACCOUNT row; returns its ID.
    int addAccount(const QString &type, const QVariant &pollInterval, const QVariant &maxMessages,
                   const QString &sourceAddr = QStringLiteral("SRC"), int destTon = 1, int destNpi = 1);
    // An SMS_JOBS row; returns its ID.
    int addJob(const QString &name, int type, int outAccount, const QString &settings);
    // A database job over a new table OUTBOX (ID, STATUS, MSG, PHONE) of src,
    // read through sourceConnection; returns its ID.
    int addOutboxJob(TestDatabase &src, const QString &name, int account, const QString &sourceConnection);
    int jobState(int jobId) const;
    int poolCount() const;

    // A CJob on an apartment of the data fetching server.
    std::shared_ptr<Apartment> newJob();
    // The QOVA database's own connection string unless one is given.
    qint16 start(const std::shared_ptr<Apartment> &job, int jobId, int systemUser = 1,
                 const QString &serverConnection = QString());
    bool stop(const std::shared_ptr<Apartment> &job);
    void release(std::shared_ptr<Apartment> &job);
    // Starts the job, expects part of it armed with a poll period of seconds
    // and its timer's tick to queue one more message (queued counts them),
    // then stops and releases it.
    void expectPolling(int jobId, qint32 seconds, int &queued,
                       const std::function<const FetchJob *(const CJob &)> &part);

    // The unsent, sent and error folders of text jobs, in m_folders.
    void makeTextJobFolders();
    QString folder(const char *name) const { return m_folders.filePath(QString::fromLatin1(name)); }
    // A text job's settings over those folders; ERROR is not trimmed.
    JobSettings::TextJob textJob(const QString &ext = QStringLiteral("*.msg"), const QString &maxSent = QStringLiteral("0"),
                                 const QString &every = QStringLiteral("1")) const;

    // The job's live log file NAME[01].log in the program folder, "" when absent.
    QString logText(const QString &jobName) const;
    static int occurrences(const QString &text, const QString &what);

    // Polls (keeping this thread's events going) until done or the limit.
    static bool waitFor(const std::function<bool()> &done, int limitMs = 10000);

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QTemporaryDir m_folders;
};
