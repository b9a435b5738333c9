#pragma once

#include "agents/recvmanager/RecentlyFinished.h"
#include "agents/recvworker/RecvThreadObject.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class Apartment;
class CTimeout;
class DbCommand;
class ReconnectingConnection;
class MessageClaim;
class ServerHost;
class Worker;
class WorkerStart;

// The keyword processing manager of one keyword processor: queues the
// messages the processor accepts for it (first in, first out) and hands them
// one at a time to its worker, which calls the plug-in; records the outcome
// in SMS_MESSAGE_POOL_IN.AGENTSTAT. Lives on its own apartment thread of the
// "QOVARecvThreadMGR" host (create()); every member returns at once whatever
// the plug-in does: the manager never calls into a worker that may be inside
// plug-in code, makes a lost worker's replacement while it goes on answering,
// and bounds how long the plug-in may take (registry values
// KeywordProcessTimeout and KeywordStopTimeout, seconds).
class Manager : public RecvThreadObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVARecvThreadMGR.Manager";
    static constexpr auto ProgramName = "QOVARecvThreadMGR";
    static constexpr auto ProcessTimeoutValue = "KeywordProcessTimeout";
    static constexpr auto StopTimeoutValue = "KeywordStopTimeout";
    static constexpr qint32 DefaultProcessTimeout = 600;
    static constexpr qint32 DefaultStopTimeout = 10;
    // Seconds between two tries to make a worker once none could be made.
    static constexpr qint32 WorkerRetrySeconds = 5;
    // How many finished messages, for how long, are recognised when offered again.
    static constexpr int FinishedWindowCount = 1000;
    static constexpr std::chrono::minutes FinishedWindowAge{10};

    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    // The server host of the managers, and a new manager on its own thread
    // there; call it with apartment->call<Manager>(...).
    static std::shared_ptr<ServerHost> host();
    static std::shared_ptr<Apartment> create();
    static void registerClass();

    qint32 Init(const QString &ProgID);
    qint32 Accept(const QString &pMessageID, const QString &pMessageFrom, const QString &pMessageText,
                  const QString &pMessageSource);
    QVariant Hault();

    bool isReady() const { return m_ready; }
    bool isHalted() const { return m_halted; }
    int queuedCount() const { return int(m_stack.size()); }
    bool hasWorker() const { return m_worker != nullptr; }
    // A replacement worker is running its plug-in's Init.
    bool isReplacing() const { return m_start != nullptr; }
    // Tries to replace the worker held back because the worker of an earlier
    // try was still inside its timed-out Init.
    int heldBackTries() const { return m_heldBackTries; }
    // AGENTSTAT writes waiting for the database connection to come back.
    int heldStatusCount() const { return int(m_heldStatus.size()); }

    // The settings, in seconds.
    static qint32 processTimeout();
    static qint32 stopTimeout();

private:
    struct Entry {
        QString id;
        QString from;
        QString text;
        QString source;
    };
    struct StatusWrite {
        QString id;
        qint32 status;
        QString errorText; // the error block of a write that fails on a live connection
    };

    bool PushMessage(const Entry &entry);
    bool PopMessage();
    void objTimer_Timeout();
    void objWorker_ProcessComplete(const QString &MessageID, bool Success);
    void processTimedOut();
    void restartWatcher();
    // Creates and initialises a worker, waiting for its Init: 1 ready, 0 not
    // (worker released), nullopt when it failed (error says why).
    std::optional<qint32> startWorker(ErrorRecord &error);
    // A running worker apartment, or null with error.
    static std::shared_ptr<Apartment> newWorker(ErrorRecord &error);
    // What a new worker runs first: the manager's settings, then Init.
    std::function<qint32(Worker &)> workerInit() const;
    // Takes the worker when its Init gave 1; releases it otherwise.
    bool settleStart(std::shared_ptr<Apartment> worker, std::optional<qint32> result);
    void dropWorker(int boundMs);
    void setStatus(const QString &messageId, qint32 status);
    // Writes the status now, or holds it in order while the connection is
    // lost; a failure on a live connection is logged with errorText.
    void trySetStatus(const QString &messageId, qint32 status, const QString &errorText);
    // Writes the held statuses; reopen: one try to open a lost connection.
    void writeHeld(bool reopen);
    // The worker went: a replacement is made off the Accept path.
    void loseWorker();
    // Starts a replacement unless one runs, the back-off lasts or an earlier
    // try's worker is still inside its Init.
    bool tryReplacement();
    void replacementFinished();
    // Logs the first failure of an outage, returns the queue, arms the back-off.
    void replacementFailed(const ErrorRecord *error);
    bool earlierStartRunning() const;
    bool isKnown(const QString &messageId) const;
    void returnQueued();
    // Ends the held message when its ProcMain never started: back to 0.
    bool takeBackHeld();
    void closeDatabase();
    static int unitsToMs(qint32 seconds);

    CTimeout *m_timer;    // child: the message stack watcher
    CTimeout *m_watchdog; // child: the bound on one message with the worker
    std::shared_ptr<Apartment> m_worker;
    quint64 m_workerGeneration = 0;
    std::unique_ptr<ReconnectingConnection> m_connection;
    std::unique_ptr<DbCommand> m_statusCommand;
    QString m_connectionString;

    QString m_progId;
    bool m_ready = false;
    bool m_halted = false;
    bool m_workerMissing = false; // no ready worker since the last one went
    bool m_replacementWanted = false;
    bool m_outageLogged = false; // the failure of this outage is in the log
    int m_heldBackTries = 0;
    QDeadlineTimer m_nextWorkerTry;
    WorkerStart *m_start = nullptr; // child while a replacement is being made
    std::weak_ptr<Apartment> m_lastStart; // the worker of the last failed try
    RecentlyFinished m_finished;

    QList<Entry> m_stack;
    std::optional<Entry> m_current;
    std::shared_ptr<MessageClaim> m_claim;
    QList<StatusWrite> m_heldStatus;
};
