#include "agents/recvmanager/Manager.h"

#include "agents/recvmanager/WorkerStart.h"
#include "agents/recvworker/MessageClaim.h"
#include "agents/recvworker/Worker.h"
#include "agents/recvworker/WorkerHost.h"
#include "common/CTimeout.h"
#include "common/ProgramFolder.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "platform/registry/RegistryFile.h"
#include "util/clsUtility.h"

#include <QThread>

namespace {

const QString Prefix = QStringLiteral("QOVARecvThreadMGR: ");
const QString Source = QStringLiteral("QOVARecvThreadMGR");
constexpr qint32 DatabaseError = qint32(0x80004005);
constexpr qint32 CannotCreate = 429;

qint32 setting(const char *name, qint32 fallback)
{
    const auto value = RegistryFile().value(QString::fromLatin1(ComRegistry::SettingsKey), QString::fromLatin1(name));
    if (!value)
        return fallback;
    qint64 seconds = 0;
    if (value->type == RegistryValue::DWord) {
        seconds = value->dword;
    } else if (value->type == RegistryValue::String) {
        bool ok = false;
        seconds = value->text.trimmed().toLongLong(&ok);
        if (!ok)
            return fallback;
    } else {
        return fallback;
    }
    return seconds > 0 && seconds <= CTimeout::MaxTimeOutValue ? qint32(seconds) : fallback;
}

} // namespace

Manager::Manager(QObject *parent)
    : RecvThreadObject(Source, parent), m_timer(new CTimeout(this)), m_watchdog(new CTimeout(this)),
      m_finished(FinishedWindowCount, FinishedWindowAge)
{
    connect(m_timer, &CTimeout::Timeout, this, &Manager::objTimer_Timeout);
    connect(m_watchdog, &CTimeout::Timeout, this, &Manager::processTimedOut);
}

Manager::~Manager()
{
    try {
        progress(QStringLiteral("Shutting down manager thread..."));
        m_timer->StopTimer();
        m_watchdog->StopTimer();
        // Nothing the plug-in was not called for stays at AGENTSTAT 1.
        returnQueued();
        takeBackHeld();
        if (m_current && m_claim) {
            const QString id = m_current->id;
            const auto claim = m_claim;
            ++m_workerGeneration;
            const bool ended = WorkerHost::release(std::move(m_worker), unitsToMs(stopTimeout()));
            if (claim->isOver()) {
                trySetStatus(id, claim->state() == MessageClaim::Succeeded ? 2 : -1,
                             Prefix + QStringLiteral("Error occured. Sub : Class_Terminate()."));
            } else {
                // It may have replied already: final, never offered again.
                trySetStatus(id, -1, Prefix + QStringLiteral("Error occured. Sub : Class_Terminate()."));
                errorBlock(ErrorRecord{DatabaseError,
                                       QStringLiteral("ProcMain still running after the stop wait"), 0, Source},
                           Prefix + QStringLiteral("ProcMain() still running at shut down, message ") + id
                               + QStringLiteral(" set to failed. ProgID : ") + m_progId);
            }
            Q_UNUSED(ended);
            m_current.reset();
        }
        if (m_start)
            WorkerHost::release(m_start->takeWorker(), unitsToMs(stopTimeout()));
        dropWorker(unitsToMs(stopTimeout()));
        writeHeld(true);
        progress(QStringLiteral("Manager thread shut down."));
    } catch (...) {
        errorBlock(fromException(std::current_exception()), Prefix + QStringLiteral("Error occured. Sub : Class_Terminate()."));
    }
    closeDatabase();
}

std::shared_ptr<ServerHost> Manager::host()
{
    // Kept for the life of the process; the processor releases its managers.
    static auto *server = new std::shared_ptr<ServerHost>(ServerHost::create(QString::fromLatin1(ProgramName)));
    return *server;
}

std::shared_ptr<Apartment> Manager::create()
{
    return host()->createApartment([] { return std::make_unique<Manager>(); }, QString::fromLatin1(ProgID));
}

void Manager::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<Manager>(); });
}

qint32 Manager::processTimeout()
{
    return setting(ProcessTimeoutValue, DefaultProcessTimeout);
}

qint32 Manager::stopTimeout()
{
    return setting(StopTimeoutValue, DefaultStopTimeout);
}

int Manager::unitsToMs(qint32 seconds)
{
    const qint64 ms = qint64(seconds) * CTimeout::timeUnitMs();
    return int(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

void Manager::closeDatabase()
{
    m_statusCommand.reset();
    if (m_connection)
        m_connection->close();
    m_connection.reset();
}

qint32 Manager::Init(const QString &ProgID)
{
    m_progId = ProgID;
    if (m_ready) {
        progress(QStringLiteral("Init already done for manager thread."));
        return 1;
    }
    try {
        if (LogFile().isEmpty()) {
            setLogFile(Worker::defaultLogFile(ProgID));
            progress(QString());
            progress(QStringLiteral("Logfile name not specified, using default name."));
        } else {
            progress(QString());
        }
        progress(QStringLiteral("Loading database settings..."));
        m_connectionString = utility().DBString();
        if (m_connectionString.isEmpty()) {
            progress(QStringLiteral("Database settings not found. Manager thread initialisation failed. ProgID : ")
                     + ProgID);
            return 0;
        }
        closeDatabase();
        m_connection = std::make_unique<ReconnectingConnection>([this](const QString &line) { notice(line); });
        if (!m_connection->open(m_connectionString, QString(), QString()) || !m_connection->isOpen()) {
            closeDatabase();
            progress(QStringLiteral("Could not connect to Database. Manager thread initialisation failed. ProgID : ")
                     + ProgID);
            return 0;
        }
        progress(QStringLiteral("Database settings loaded."));
        progress(QStringLiteral("Loading command objects..."));
        m_statusCommand = std::make_unique<DbCommand>(m_connection->connection());
        if (!m_statusCommand->prepare(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = ? WHERE ID = ?")))
            throw ErrorException(DatabaseError, m_statusCommand->lastError(), Source);
        progress(QStringLiteral("Command objects loaded."));
        progress(QStringLiteral("Initialising worker thread for ProgID : ") + ProgID + QStringLiteral("..."));

        ErrorRecord error;
        const std::optional<qint32> result = startWorker(error);
        if (!result)
            throw ErrorException(error);
        progress(QStringLiteral("Worker thread initialisation complete for ProgID : ") + ProgID);
        if (*result == 1) {
            m_timer->setTimeOutValue(5);
            m_timer->StartTimer();
            progress(QStringLiteral("Message stack watcher started."));
            progress(QStringLiteral("Manager thread initialisation successful."));
            m_ready = true;
            return 1;
        }
        progress(QStringLiteral("Worker thread could not created. Manager thread initialisation failed for ProgID : ")
                 + ProgID);
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured while initialising manager thread for ProgID : ") + ProgID);
    }
    // A later Init starts over.
    dropWorker(0);
    closeDatabase();
    return 0;
}

std::optional<qint32> Manager::startWorker(ErrorRecord &error)
{
    dropWorker(0);
    std::shared_ptr<Apartment> worker = newWorker(error);
    std::optional<qint32> result;
    // The plug-in's Init runs inside; it gets the process time-out.
    if (worker)
        result = WorkerHost::callWithin<qint32>(*worker, unitsToMs(processTimeout()), workerInit(), &error);
    settleStart(std::move(worker), result);
    return result;
}

std::shared_ptr<Apartment> Manager::newWorker(ErrorRecord &error)
{
    std::shared_ptr<Apartment> worker = WorkerHost::createWorker();
    if (worker->isRunning())
        return worker;
    error = worker->startError();
    error.number = CannotCreate;
    return nullptr;
}

std::function<qint32(Worker &)> Manager::workerInit() const
{
    return [progId = m_progId, logFile = LogFile(), verbose = VerboseMode()](Worker &w) {
        w.setLogFile(logFile);
        w.setVerboseMode(verbose);
        return w.Init(progId);
    };
}

bool Manager::settleStart(std::shared_ptr<Apartment> worker, std::optional<qint32> result)
{
    if (!worker)
        return false;
    if (result != 1) {
        // It may still be inside a timed-out Init: no later try starts
        // before its thread has ended.
        m_lastStart = worker;
        WorkerHost::release(std::move(worker), 0);
        return false;
    }
    m_worker = std::move(worker);
    const quint64 generation = ++m_workerGeneration;
    connect(qobject_cast<Worker *>(m_worker->object()), &Worker::ProcessComplete, this,
            [this, generation](const QString &id, bool success) {
                // A dropped worker's late event is ignored.
                if (generation == m_workerGeneration)
                    objWorker_ProcessComplete(id, success);
            },
            Qt::QueuedConnection);
    return true;
}

void Manager::dropWorker(int boundMs)
{
    if (!m_worker)
        return;
    ++m_workerGeneration;
    WorkerHost::release(std::move(m_worker), boundMs);
    m_worker.reset();
}

qint32 Manager::Accept(const QString &pMessageID, const QString &pMessageFrom, const QString &pMessageText,
                       const QString &pMessageSource)
{
    try {
        if (!m_ready) {
            progress(QStringLiteral("Init not done. Cannot accept message. ProgID : ") + m_progId);
            return 0;
        }
        progress(QStringLiteral("Received message ") + pMessageID + QLatin1Char(',') + pMessageText
                 + QLatin1Char(',') + pMessageFrom + QLatin1Char(',') + pMessageSource);
        writeHeld(false); // no reopen here: Accept returns at once
        // Offered again because the processor's mark of it was lost: it is
        // here already, and the plug-in sees it once.
        if (!m_halted && isKnown(pMessageID)) {
            progress(QStringLiteral("Message already on stack. ProgID : ") + m_progId);
            return 1;
        }
        // Or it was finished a moment ago: its row gets its final status once
        // more (the processor's mark only takes a row still at 0).
        if (const std::optional<qint32> status = m_finished.statusOf(pMessageID)) {
            progress(QStringLiteral("Message already processed. ProgID : ") + m_progId);
            trySetStatus(pMessageID, *status,
                         Prefix + QStringLiteral("Error while accepting message on manager thread. ProgID : ") + m_progId);
            return 1;
        }
        // After Hault nothing more is taken: a queued entry would never be
        // handed on. Without a worker the message stays waiting, and a tick
        // tries to make one.
        if (!m_halted && m_workerMissing) {
            m_replacementWanted = true;
        } else if (!m_halted && PushMessage(Entry{pMessageID, pMessageFrom, pMessageText, pMessageSource})) {
            progress(QStringLiteral("Message pushed to stack. ProgID : ") + m_progId);
            return 1;
        }
        progress(QStringLiteral("Message could not be pushed to stack. ProgID : ") + m_progId);
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error while accepting message on manager thread. ProgID : ") + m_progId);
    }
    return 0;
}

bool Manager::PushMessage(const Entry &entry)
{
    try {
        m_stack.append(entry);
        return true;
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured while pushing messages to stack. ProgID : ") + m_progId);
    }
    return false;
}

bool Manager::PopMessage()
{
    if (m_stack.isEmpty())
        return false;
    // The entry carries the four values as they came, whatever they hold.
    m_current = m_stack.takeFirst();
    return true;
}

void Manager::restartWatcher()
{
    if (m_halted)
        return;
    m_timer->setTimeOutValue(5);
    m_timer->StartTimer();
}

void Manager::setStatus(const QString &messageId, qint32 status)
{
    bool ok = false;
    const qint32 id = messageId.trimmed().toInt(&ok);
    if (!ok)
        throw ErrorException(13, QStringLiteral("Type mismatch"), Source);
    if (!m_statusCommand || !m_statusCommand->execute({status, id}))
        throw ErrorException(DatabaseError,
                             m_statusCommand ? m_statusCommand->lastError() : QStringLiteral("No status command."),
                             Source);
}

void Manager::trySetStatus(const QString &messageId, qint32 status, const QString &errorText)
{
    if (status != 0)
        m_finished.add(messageId, status);
    m_heldStatus.append(StatusWrite{messageId, status, errorText});
    writeHeld(false);
}

void Manager::writeHeld(bool reopen)
{
    if (m_heldStatus.isEmpty() || !m_connection)
        return;
    // While lost, only the next tick, message or completion tries again.
    if (m_connection->isLost() && !reopen)
        return;
    if (!m_connection->ensureOpen())
        return;
    while (!m_heldStatus.isEmpty()) {
        const StatusWrite write = m_heldStatus.first();
        try {
            setStatus(write.id, write.status);
        } catch (...) {
            const ErrorRecord error = fromException(std::current_exception());
            // A write in flight when the connection went is written again.
            if (m_connection->checkLost(error.description))
                return;
            errorBlock(error, write.errorText);
        }
        m_heldStatus.removeFirst();
    }
}

bool Manager::isKnown(const QString &messageId) const
{
    if (m_current && m_current->id == messageId)
        return true;
    for (const Entry &entry : m_stack) {
        if (entry.id == messageId)
            return true;
    }
    // Finished while the connection is out: its final status waits to be
    // written, for as long as the outage lasts.
    for (const StatusWrite &write : m_heldStatus) {
        if (write.id == messageId && write.status != 0)
            return true;
    }
    return false;
}

void Manager::loseWorker()
{
    m_workerMissing = true;
    m_replacementWanted = true;
    // The queue waits for a replacement that is on its way; without one it
    // goes back, to be offered again.
    if (!tryReplacement())
        returnQueued();
    restartWatcher(); // its ticks write what the outage held and try again
}

bool Manager::tryReplacement()
{
    if (m_halted || m_start || !m_nextWorkerTry.hasExpired())
        return false;
    if (earlierStartRunning()) {
        ++m_heldBackTries;
        return false;
    }
    m_replacementWanted = false;
    ErrorRecord error;
    std::shared_ptr<Apartment> worker = newWorker(error);
    if (!worker) {
        replacementFailed(&error);
        return false;
    }
    // Init runs on the new worker's thread; this thread goes on answering.
    m_start = new WorkerStart(std::move(worker), workerInit(), unitsToMs(processTimeout()), this);
    connect(m_start, &WorkerStart::finished, this, &Manager::replacementFinished);
    return true;
}

void Manager::replacementFinished()
{
    WorkerStart *start = std::exchange(m_start, nullptr);
    start->deleteLater();
    const std::optional<qint32> result = start->result();
    if (!settleStart(start->takeWorker(), result)) {
        replacementFailed(result ? nullptr : &start->error());
        return;
    }
    m_workerMissing = false;
    m_replacementWanted = false;
    m_outageLogged = false;
    progress(QStringLiteral("Worker thread initialisation complete for ProgID : ") + m_progId);
    restartWatcher();
}

void Manager::replacementFailed(const ErrorRecord *error)
{
    // One error block per outage: later tries fail quietly until a worker is
    // ready again.
    if (!m_outageLogged) {
        m_outageLogged = true;
        if (error)
            errorBlock(*error, Prefix + QStringLiteral("Error occured while initialising manager thread for ProgID : ")
                                   + m_progId);
        progress(QStringLiteral("Worker thread could not created. Manager thread initialisation failed for ProgID : ")
                 + m_progId);
    }
    returnQueued();
    m_nextWorkerTry.setRemainingTime(unitsToMs(WorkerRetrySeconds));
}

bool Manager::earlierStartRunning() const
{
    const std::shared_ptr<Apartment> worker = m_lastStart.lock();
    return worker && !worker->thread()->isFinished();
}

void Manager::returnQueued()
{
    const QList<Entry> queued = std::exchange(m_stack, {});
    for (const Entry &entry : queued)
        trySetStatus(entry.id, 0, Prefix + QStringLiteral("Error occured. Sub : Hault(). ProgID : ") + m_progId);
}

bool Manager::takeBackHeld()
{
    if (!m_current || !m_claim || !m_claim->cancel())
        return false;
    m_watchdog->StopTimer();
    trySetStatus(m_current->id, 0, Prefix + QStringLiteral("Error occured. Sub : Hault(). ProgID : ") + m_progId);
    m_current.reset();
    m_claim.reset();
    return true;
}

void Manager::objTimer_Timeout()
{
    try {
        writeHeld(true);
        if (m_workerMissing) {
            if (m_replacementWanted)
                tryReplacement();
            return;
        }
        if (m_current || !PopMessage())
            return;
        m_timer->StopTimer();
        const Entry message = *m_current;
        progress(QStringLiteral("Submitting message ") + message.text + QLatin1Char(',') + message.from
                 + QLatin1Char(',') + message.source + QStringLiteral(" to worker..."));
        if (!m_worker)
            throw ErrorException(Apartment::Disconnected, QStringLiteral("No worker."), Source);
        auto claim = std::make_shared<MessageClaim>();
        m_claim = claim;
        // The worker holds no plug-in call now: the previous one has completed.
        const auto result = m_worker->tryCall<Worker>([&](Worker &w) {
            return w.Process(message.id, message.from, message.text, message.source, claim);
        });
        if (result.ok && result.value == 1) {
            progress(QStringLiteral("Message submission successful. ProgID : ") + m_progId);
            m_watchdog->setTimeOutValue(processTimeout());
            m_watchdog->StartTimer();
            return;
        }
        progress(QStringLiteral("Message submission failed. ProgID : ") + m_progId);
        m_current.reset();
        m_claim.reset();
        if (!result.ok)
            errorBlock(result.error, Prefix + QStringLiteral("Error occured. Sub : objTimer_Timeout(). ProgID : ") + m_progId);
        if (!result.ok && result.error.number == Apartment::Disconnected) {
            // The worker itself has gone: the message never reached the
            // plug-in and waits for the replacement, first in line.
            m_stack.prepend(message);
            dropWorker(0);
            loseWorker();
            return;
        }
        trySetStatus(message.id, -1, Prefix + QStringLiteral("Error occured. Sub : objTimer_Timeout(). ProgID : ") + m_progId);
        restartWatcher();
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured. Sub : objTimer_Timeout(). ProgID : ") + m_progId);
        if (m_current)
            trySetStatus(m_current->id, -1, Prefix + QStringLiteral("Error occured. Sub : objTimer_Timeout(). ProgID : ") + m_progId);
        m_current.reset();
        m_claim.reset();
        restartWatcher();
    }
}

void Manager::objWorker_ProcessComplete(const QString &MessageID, bool Success)
{
    try {
        progress(QStringLiteral("Worker process completion notification received for MessageID: ") + MessageID
                 + QStringLiteral(" ProgID : ") + m_progId);
        m_watchdog->StopTimer();
        m_current.reset();
        m_claim.reset();
        writeHeld(true);
        if (m_halted) {
            progress(QStringLiteral("Manager thread stopped by user intervention. ProgID : ") + m_progId);
            // Its ProcMain ran: the outcome is final.
            trySetStatus(MessageID, Success ? 2 : -1,
                         Prefix + QStringLiteral("Error occured. Sub : objWorker_ProcessComplete(). ProgID : ") + m_progId);
            return;
        }
        trySetStatus(MessageID, Success ? 2 : -1,
                     Prefix + QStringLiteral("Error occured. Sub : objWorker_ProcessComplete(). ProgID : ") + m_progId);
        restartWatcher();
        progress(QStringLiteral("Message stack watcher restarted. ProgID : ") + m_progId);
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured. Sub : objWorker_ProcessComplete(). ProgID : ") + m_progId);
        restartWatcher();
    }
}

void Manager::processTimedOut()
{
    m_watchdog->StopTimer();
    if (!m_current)
        return;
    const QString id = m_current->id;
    m_current.reset();
    m_claim.reset();
    errorBlock(ErrorRecord{DatabaseError, QStringLiteral("No completion within %1 seconds.").arg(processTimeout()), 0, Source},
               Prefix + QStringLiteral("No completion notification received for MessageID: ") + id
                   + QStringLiteral(". Worker thread replaced. ProgID : ") + m_progId);
    trySetStatus(id, -1, Prefix + QStringLiteral("Error occured. Sub : objWorker_ProcessComplete(). ProgID : ") + m_progId);
    // The blocked worker is left to end on its own; its late event is ignored.
    dropWorker(0);
    if (!m_halted)
        loseWorker();
}

QVariant Manager::Hault()
{
    try {
        m_halted = true;
        m_timer->StopTimer();
        progress(QStringLiteral("HAULT instruction received on manager thread. ProgID : ") + m_progId);
        returnQueued();
        takeBackHeld();
    } catch (...) {
        errorBlock(fromException(std::current_exception()),
                   Prefix + QStringLiteral("Error occured. Sub : Hault(). ProgID : ") + m_progId);
    }
    return QVariant();
}
