#pragma once

#include "common/ErrorRecord.h"
#include "datafetch/PendingSettlements.h"
#include "datafetch/QueueRow.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class CTimeout;
class DbCommand;
class DbConnection;
class JobContext;
class QueueWriter;
class ReconnectingConnection;

// What both job objects share: the poll timer, the QOVA database connection
// with its STATE command and queue insert, the stop flag a running pass
// looks at after each item, and the outage of a lost connection. Lives on
// its job's thread.
//
// A connection lost in a pass (told apart from a failed statement by the
// connection's check query) is no failed pass: the item in hand stays due,
// STATE is 2 while it lasts (where it can be written), the timer keeps
// polling, each poll tries the connection once again, and STATE is 1 again
// once it is back. OnDBJobError is for failed passes only.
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

    // Opens the QOVA database and prepares the STATE command for jobId, and
    // takes over the items the job's previous run left pending.
    // Throws ErrorException.
    void openServer(const QString &connectionString, qint32 jobId);
    // Prepares the queue insert on the QOVA database. Throws ErrorException.
    void createQueueWriter(const QString &serverDbType, qint32 outAccount, qint32 userId);
    void writeState(int state);
    // The end of a start that went through: arms the poll timer with the
    // job's "every" text and writes STATE 1. Throws ErrorException.
    void startPolling(const QString &every, const QString &source);
    // A ReconnectingConnection whose lines go to the job's log, prefixed with
    // the database they are about.
    std::unique_ptr<ReconnectingConnection> newConnection(const QString &prefix) const;
    // The item in hand could not be done for a lost connection: STATE 2
    // where it can be written, and polling goes on.
    void beginOutage();
    // At the start of a pass, once its connections are open: writes STATE 1
    // after an outage. False when the connection went again.
    bool endOutage();

    // A row or file whose outcome is not known yet, or whose settling
    // failed, is a pending settlement (one per item): retried at each pass
    // before the next fetch and once by a stop, kept in a file beside the
    // job's log until it is done, so that the next start of the same job
    // settles it before its first fetch. Its item is never taken again
    // while it is pending.
    using Settlement = PendingSettlements::Step;
    enum class Settled { Done, Kept, Lost };
    // Settles every pending item, each on a connection checked first, until
    // a connection is found lost (false).
    bool settlePending();
    // Settles the item now, else keeps it pending with the line why.
    void settleOrHold(Settlement step, const QString &heldText);
    // Keeps the item pending and logs its label with why.
    void hold(const Settlement &step, const QString &heldText);
    bool isPending(const QVariantList &item) const { return m_pending.holds(item); }
    // The job's own part, once whether the message is queued is known
    // (step.queued): Done, Kept (logged) or Lost.
    virtual Settled settleItem(const Settlement &step) = 0;

    // Queues a row in a transaction of its own: begins, inserts, runs
    // beforeCommit (when given) and commits only when it agreed, else rolls
    // back (Withdrawn). Failed: the database refused the row, nothing is
    // queued. CommitRefused: the commit failed on a live connection, after
    // beforeCommit. Lost: the connection went; nothing is queued, unless the
    // commit lost its answer: then the item (of the label) is pending until
    // its queue row is looked up.
    enum class QueueResult { Queued, Failed, CommitRefused, Withdrawn, Lost };
    QueueResult insertAndCommit(const QueueRow &row, const QVariantList &item, const QString &label,
                                ErrorRecord *error, const std::function<bool()> &beforeCommit = {});
    // After one item of a pass: true when a stop was asked for before or
    // while pending events were served, with the "aborted" line written.
    bool stopAfterItem();
    // Re-arms the timer at the end of a pass.
    void resumePolling();
    // STATE 2, the error block with text and OnDBJobError; the timer stays as
    // the pass left it.
    void failPass(const ErrorRecord &error, const QString &text);
    // Stopped first, so that a failed STATE write leaves no timer running;
    // a running pass ends after its current item. Pending items get one try
    // to settle; the others stay for the next start.
    void stop(const QString &text, const QString &source);

    JobContext &m_context;
    CTimeout *m_timer; // child
    bool m_stopRequested = false;
    // Commands after their connection, so they are destroyed first.
    std::unique_ptr<ReconnectingConnection> m_server;
    std::unique_ptr<DbCommand> m_jobState;
    std::unique_ptr<QueueWriter> m_insert;

private:
    Settled settle(Settlement &step);
    void keep(const Settlement &step);

    bool m_outage = false;
    bool m_started = false; // everything a settlement uses is there
    PendingSettlements m_pending;
    QString m_serverDbType;
    qint32 m_jobId = 0;
};
