#pragma once

#include "common/ErrorRecord.h"

#include <QObject>
#include <QString>

#include <memory>

class CTimeout;
class DbCommand;
class DbConnection;
class JobContext;
class QueueWriter;

// The job object of a text-file job: every poll interval it queues the
// message files of its UNSENT folder, moves each to SENT when its message
// was queued and to ERROR otherwise, and trims both folders to their limits.
// Lives on its job's thread; a new one for every start.
class CFetchText : public QObject
{
    Q_OBJECT

public:
    // Prefix of the probe files that test whether a folder can be written.
    static constexpr auto ProbePrefix = ".qova-writetest-";

    explicit CFetchText(JobContext &context, QObject *parent = nullptr);
    ~CFetchText() override;

    // 1 the job runs; 0 a folder failed its check; 2 an error stopped the start.
    qint16 StartTextJob(const QString &SystemUserid, qint32 JobID, const QString &JobName, qint32 OutAccount,
                        const QString &mStrDBtype, const QString &mStrDBcon, const QString &settingsText);
    // Stops the timer, asks a running pass to end after its current file,
    // then writes STATE 0.
    void StopTextJob();

    bool StopRequested() const { return m_stopRequested; }
    bool timerArmed() const;
    // The poll period the timer was armed with, in seconds.
    qint32 pollSeconds() const;

    // The text before the first NUL; the argument is shortened the same way.
    static QString StripNulls(QString &OriginalStr);
    // Matching regular files of the folder.
    static int GetFileCount(const QString &folder, const QString &pattern);

    // One pass, as a timer tick runs it.
    void SendMessagesFromTextFile();

signals:
    void OnDBJobError();

private slots:
    void objTimer_Timeout();

private:
    bool CheckJobDefinition();
    bool CheckWritePermission(const QString &folder);
    // 1 queued, 0 otherwise.
    int ProcessMessageFile(const QString &path);
    // Throws when more than the limit's files remain and one cannot be deleted.
    void trimFolder(const QString &folder, qint32 limit);
    void writeState(int state);
    // STATE 2, the error block and OnDBJobError; the timer stays as the pass left it.
    void failPass(const ErrorRecord &error);

    JobContext &m_context;
    CTimeout *m_timer; // child
    std::unique_ptr<DbConnection> m_server;
    std::unique_ptr<DbCommand> m_jobState;
    std::unique_ptr<QueueWriter> m_insert;

    bool m_stopRequested = false;
    qint32 m_jobId = 0;
    QString m_jobName;
    QString m_serverDbType;
    QString m_unsent;
    QString m_sent;
    QString m_error;
    QString m_ext;
    qint32 m_maxSent = 0;
    qint32 m_maxError = 0;
    QString m_every;
};
