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

// What both job objects share: the poll timer, the QOVA database connection
// with its STATE command and queue insert, and the stop flag a running pass
// looks at after each item. Lives on its job's thread.
class FetchJob : public QObject
{
    Q_OBJECT

public:
    ~FetchJob() override;

    bool StopRequested() const { return m_stopRequested; }
    bool timerArmed() const;
    // The poll period the timer was armed with, in seconds.
    qint32 pollSeconds() const;

signals:
    void OnDBJobError();

protected:
    FetchJob(JobContext &context, QObject *parent);

    // One pass, as a timer tick runs it.
    virtual void runPass() = 0;

    // Opens the QOVA database and prepares the STATE command for jobId.
    // Throws ErrorException.
    void openServer(const QString &connectionString, qint32 jobId);
    // Prepares the queue insert on the QOVA database. Throws ErrorException.
    void createQueueWriter(const QString &serverDbType, qint32 outAccount, qint32 userId);
    void writeState(int state);
    // After one item of a pass: true when a stop was asked for before or
    // while pending events were served, with the "aborted" line written.
    bool stopAfterItem();
    // Re-arms the timer at the end of a pass.
    void resumePolling();
    // STATE 2, the error block with text and OnDBJobError; the timer stays as
    // the pass left it.
    void failPass(const ErrorRecord &error, const QString &text);
    // Stopped first, so that a failed STATE write leaves no timer running;
    // a running pass ends after its current item.
    void stop(const QString &text, const QString &source);

    JobContext &m_context;
    CTimeout *m_timer; // child
    bool m_stopRequested = false;
    // Commands after their connection, so they are destroyed first.
    std::unique_ptr<DbConnection> m_server;
    std::unique_ptr<DbCommand> m_jobState;
    std::unique_ptr<QueueWriter> m_insert;

private:
    qint32 m_jobId = 0;
};
