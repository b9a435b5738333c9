#include "server/runtime/RunningComponents.h"

#include "common/CallerIdentity.h"
#include "common/ErrorRecord.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/console/IBaseData.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/Service.h"

#include <QCoreApplication>

namespace {

const auto ShutdownErrorText = QStringLiteral("Error occured while shutting down the server. Sub: ShutdownServer");

std::unique_ptr<RunningComponents> &slot()
{
    static std::unique_ptr<RunningComponents> components;
    return components;
}

RuntimeState &state()
{
    return RuntimeState::instance();
}

DbConnection &openServerDb(DbConnection &db)
{
    if (!db.open(state().ServerDBString))
        throw ErrorException(-2147467259, db.lastError(), QStringLiteral("QOVA"));
    return db;
}

bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok && !text.isEmpty() && !text.contains(u' ') && !text.startsWith(u'+');
}

} // namespace

RunningComponents &RunningComponents::instance()
{
    std::unique_ptr<RunningComponents> &s = slot();
    if (!s)
        s = std::make_unique<RunningComponents>();
    return *s;
}

void RunningComponents::reset()
{
    slot() = std::make_unique<RunningComponents>();
}

RunningComponents::RunningComponents() : m_registry(std::make_unique<ComRegistry>())
{
    m_hooks.exit = [] { QCoreApplication::exit(0); };
}

RunningComponents::~RunningComponents()
{
    RunningSMPP.clear();
    RunningPhones.clear();
    RunningJobs.clear();
    m_processor.reset();
    endAllHosts();
}

template <class F>
void RunningComponents::trapped(F &&step)
{
    try {
        step();
    } catch (...) {
        Service::LogErrorDetails(ShutdownErrorText, false);
    }
}

std::shared_ptr<ServerHost> RunningComponents::host(const QString &program)
{
    for (auto &entry : m_hosts) {
        if (entry.first == program) {
            if (!entry.second || entry.second->isEnded())
                entry.second = ServerHost::create(program);
            return entry.second;
        }
    }
    m_hosts.append({program, ServerHost::create(program)});
    return m_hosts.last().second;
}

void RunningComponents::endAllHosts()
{
    for (auto &entry : m_hosts) {
        if (entry.second)
            ServerHost::endProcess(entry.second->GetProcessID());
    }
}

std::shared_ptr<ComponentObject> RunningComponents::createComponent(const QString &program, const QString &progId)
{
    QString reason;
    std::shared_ptr<ComponentObject> object = ComponentObject::create(host(program), *m_registry, progId, &reason);
    if (!object)
        Service::LogLine(QStringLiteral(" Component %1 is not available.").arg(progId));
    return object;
}

std::shared_ptr<ComponentObject> RunningComponents::MessageProcessor()
{
    if (!m_processor)
        m_processor = createComponent(QString::fromLatin1(ProcessorProgram), QString::fromLatin1(ProcessorProgID));
    return m_processor;
}

std::shared_ptr<ComponentObject> RunningComponents::NewMessageProcessor()
{
    m_processor.reset();
    return MessageProcessor();
}

// ---- Calls on the components ------------------------------------------------

qint16 RunningComponents::startConnection(ComponentObject &worker, bool smpp, qint32 accountId,
                                          const QString &agentList)
{
    worker.set("CallerID", callerIdentity());
    const RuntimeState &s = state();
    return qint16(worker.call(smpp ? "StartSMPP" : "StartPhone",
                              {s.ServerDBType, s.ServerDBString, accountId, agentList})
                      .toInt());
}

qint16 RunningComponents::stopConnection(ComponentObject &worker, bool smpp)
{
    return qint16(worker.call(smpp ? "StopSMPP" : "StopPhone").toInt());
}

bool RunningComponents::accountError(ComponentObject &worker)
{
    return worker.get("AccountError").toBool();
}

qint16 RunningComponents::startJob(ComponentObject &job, qint32 jobId)
{
    const RuntimeState &s = state();
    return qint16(job.call("StartJob", {jobId, s.ServerDBType, s.ServerDBString, s.SysUserID}).toInt());
}

bool RunningComponents::stopJob(ComponentObject &job)
{
    return job.call("StopJob").toBool();
}

void RunningComponents::startManager(ComponentObject &processor)
{
    const RuntimeState &s = state();
    processor.call("StartManager", {QString::number(s.SysUserID), callerIdentity(), s.ServerDBType,
                                    s.ServerDBString, s.ServerLogFile});
}

void RunningComponents::stopManager(ComponentObject &processor)
{
    processor.call("StopManager");
}

qint16 RunningComponents::status(ComponentObject &processor)
{
    return qint16(processor.get("Status").toInt());
}

// ---- Shut-down ----------------------------------------------------------------

void RunningComponents::ShutdownServer()
{
    if (m_shutDown)
        return;
    m_shutDown = true;

    // Nobody answers for the operator from here on.
    trapped([&] {
        if (m_hooks.endQuestions)
            m_hooks.endQuestions();
    });
    trapped([&] { StopAllConnections(); });
    trapped([&] { StopAllJobs(); });
    trapped([&] {
        if (std::shared_ptr<ComponentObject> processor = MessageProcessor())
            stopManager(*processor);
    });
    state().ImpExp.reset();
    trapped([&] {
        Service::LogLine(QStringLiteral(" Unloading warning windows..."));
        if (m_hooks.unloadWarningWindows)
            m_hooks.unloadWarningWindows();
        Service::LogLine(QStringLiteral(" Warning windows unloaded"));
    });
    trapped([&] {
        Service::LogLine(QStringLiteral(" Unloading Console..."));
        if (m_hooks.unloadConsole)
            m_hooks.unloadConsole();
        Service::LogLine(QStringLiteral(" Console unloaded"));
    });
    trapped([&] {
        Service::LogLine(QStringLiteral(" Unloading System Tray..."));
        if (m_hooks.unloadTray)
            m_hooks.unloadTray();
        Service::LogLine(QStringLiteral(" System Tray unloaded"));
    });

    // Never end with a thread of ours running.
    m_processor.reset();
    RunningSMPP.clear();
    RunningPhones.clear();
    RunningJobs.clear();
    endAllHosts();
    if (m_hooks.exit)
        m_hooks.exit();
}

void RunningComponents::stopConnections(RunningCollection &running, bool smpp)
{
    if (!running.isEmpty())
        Service::LogLine(smpp ? QStringLiteral(" Shutting down active SMPP connections...")
                              : QStringLiteral(" Shutting down active GSM Device accounts..."));
    const QStringList keys = running.keys();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        std::shared_ptr<ComponentObject> worker = running.value(*it);
        // An errored worker is stopped too, so no bound session or STATE 1
        // is left behind.
        trapped([&] { stopConnection(*worker, smpp); });
        running.take(*it);
    }
}

void RunningComponents::StopAllConnections()
{
    stopConnections(RunningSMPP, true);
    Service::LogLine(QStringLiteral(" Shutting down SMPP service..."));
    trapped([&] { ServerHost::endProcess(host(QString::fromLatin1(SmppProgram))->GetProcessID()); });
    Service::LogLine(QStringLiteral(" SMPP service shut down."));
    Service::LogLine(QStringLiteral(" Destroying SMPP object..."));
    Service::LogLine(QStringLiteral(" SMPP object destroyed"));

    stopConnections(RunningPhones, false);
    Service::LogLine(QStringLiteral(" Shutting down GSM service..."));
    trapped([&] { ServerHost::endProcess(host(QString::fromLatin1(PhoneProgram))->GetProcessID()); });
    Service::LogLine(QStringLiteral(" GSM service shut down."));
    Service::LogLine(QStringLiteral(" Destroying GSM object..."));
    Service::LogLine(QStringLiteral(" GSM object destroyed"));
}

void RunningComponents::StopAllJobs()
{
    if (!RunningJobs.isEmpty())
        Service::LogLine(QStringLiteral(" Shutting down active Jobs..."));
    const QStringList keys = RunningJobs.keys();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        std::shared_ptr<ComponentObject> job = RunningJobs.value(*it);
        trapped([&] { stopJob(*job); });
        RunningJobs.take(*it);
    }
    Service::LogLine(QStringLiteral(" Destroying Job object..."));
    Service::LogLine(QStringLiteral(" Job object destroyed"));

    Service::LogLine(QStringLiteral(" Shutting down database job for processing occurence events..."));
    DbConnection db;
    openServerDb(db);
    if (!db.callProcedure(QStringLiteral("DB_PKG_NOTIFICATION.STOP_OCCURENCE_JOB")))
        throw ErrorException(-2147217900, db.lastError(), QStringLiteral("StopAllJobs"));
    db.close();
    Service::LogLine(QStringLiteral(" Database job shut down"));
}

// ---- Lookups --------------------------------------------------------------------

bool RunningComponents::IsObjectRunning(const QString &nodeKey)
{
    ServerLookups::SplitNodeKey(nodeKey);
    const QString type = state().CurrentNodeType;
    const QString id = state().CurrentNodeID.trimmed();
    if (id.isEmpty() || !isWholeNumber(id))
        return false;
    QString table;
    if (type == QLatin1String("AC"))
        table = QStringLiteral("SMS_ACCOUNT");
    else if (type == QLatin1String("SV"))
        table = QStringLiteral("SMS_SERVICE");
    else if (type == QLatin1String("JB"))
        table = QStringLiteral("SMS_JOBS");
    else
        return false;
    DbConnection db;
    openServerDb(db);
    std::optional<DbResultSet> rows = db.query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(table), {id.toInt()});
    if (!rows)
        throw ErrorException(-2147217900, db.lastError(), QStringLiteral("IsObjectRunning"));
    if (rows->isEof())
        return false;
    return rows->toInt(QStringLiteral("State"), 0) == 1;
}

QString RunningComponents::GetActiveAgentList(const QString &)
{
    DbConnection db;
    openServerDb(db);
    std::optional<DbResultSet> rows =
        db.query(QStringLiteral("SELECT * FROM SMS_SERVICE WHERE DELETED = 0 AND DISABLED = 0"));
    if (!rows)
        throw ErrorException(-2147217900, db.lastError(), QStringLiteral("GetActiveAgentList"));
    QStringList ids;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        ids << rows->text(QStringLiteral("ID"));
    return ids.join(u',');
}

void RunningComponents::RemoveRunningObject(const QString &kind, const QString &key)
{
    try {
        if (kind == QLatin1String("SMPP"))
            RunningSMPP.take(key);
        else if (kind == QLatin1String("PHONE"))
            RunningPhones.take(key);
        else if (kind == QLatin1String("JOB"))
            RunningJobs.take(key);
    } catch (...) {
    }
}

void RunningComponents::PurgeFailedConnections()
{
    for (const bool smpp : {true, false}) {
        RunningCollection &running = smpp ? RunningSMPP : RunningPhones;
        const QStringList keys = running.keys();
        for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
            std::shared_ptr<ComponentObject> worker = running.value(*it);
            if (accountError(*worker)) {
                stopConnection(*worker, smpp);
                running.take(*it);
            }
        }
    }
}

bool RunningComponents::IsJobRunning(const QString &jobId) const
{
    return RunningJobs.contains(QStringLiteral("JOB") + jobId);
}

void RunningComponents::PromptRestartProcessor()
{
    // A stopped processor reads the rules at its next start: nothing to ask,
    // and nothing is started that was stopped on purpose.
    std::shared_ptr<ComponentObject> processor = MessageProcessor();
    if (!processor || status(*processor) != 1)
        return;
    const QString question =
        QStringLiteral("The Incoming Message Processor is currently in a running state. ")
        + QStringLiteral("Please note that the changes will not take effect until the Incoming ")
        + QStringLiteral("Message Processor is restarted.") + u'\r' + QStringLiteral("Do you want to restart it now?");
    if (Service::ShowServerMessage(question, MessageSink::YesNo) != MessageSink::Yes)
        return;
    stopManager(*processor);
    if (status(*processor) != 0) {
        Service::ShowServerMessage(QStringLiteral("The Incoming Message Processor could not be stopped. ")
                                       + QStringLiteral("Please see the log for details."),
                                   MessageSink::Exclamation);
        return;
    }
    startManager(*processor);
    if (status(*processor) != 1)
        Service::ShowServerMessage(QStringLiteral("The Incoming Message Processor was successfully stopped ")
                                       + QStringLiteral("but could not be started again. Please see the log for details."),
                                   MessageSink::Exclamation);
}

// ---- Requests ---------------------------------------------------------------------

void RunningComponents::RunRequest(const QString &actionText, const QString &kindText, const QString &id)
{
    RuntimeState &s = state();
    s.RequestResult = 0;
    const QString action = actionText.trimmed().toUpper();
    const QString kind = kindText.trimmed().toUpper();
    const bool start = action == QLatin1String("START");
    if (!start && action != QLatin1String("STOP"))
        return;
    try {
        if (kind == QLatin1String("ACCOUNT")) {
            if (!isWholeNumber(id.trimmed()))
                throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("frmStatus"));
            const qint32 accountId = id.trimmed().toInt();
            if (!s.BaseData)
                throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                     QStringLiteral("frmStatus"));
            std::optional<DbResultSet> row = s.BaseData->GetAccountData(accountId);
            if (!row || row->isEof())
                throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                                     QStringLiteral("frmStatus"));
            const QString type = row->text(QStringLiteral("TYPE"));
            if (type != QLatin1String("P") && type != QLatin1String("S"))
                return;
            const bool smpp = type == QLatin1String("S");
            RunningCollection &running = smpp ? RunningSMPP : RunningPhones;
            const QString word = smpp ? QStringLiteral("SMPP") : QStringLiteral("PHONE");
            const QString key = word + QString::number(accountId);
            if (start) {
                std::shared_ptr<ComponentObject> worker = smpp
                    ? createComponent(QString::fromLatin1(SmppProgram), QString::fromLatin1(SmppProgID))
                    : createComponent(QString::fromLatin1(PhoneProgram), QString::fromLatin1(PhoneProgID));
                if (!worker)
                    return;
                const qint16 result = startConnection(*worker, smpp, accountId, GetActiveAgentList(id));
                s.RequestResult = result == 1 ? 1 : 0;
                if (result == 1) {
                    RemoveRunningObject(word, key);
                    running.add(key, worker);
                }
            } else {
                std::shared_ptr<ComponentObject> worker = running.value(key);
                if (!worker)
                    throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"),
                                         QStringLiteral("frmStatus"));
                // An errored worker is stopped as well before it is dropped.
                const qint16 result = stopConnection(*worker, smpp);
                s.RequestResult = result == 1 ? 1 : 0;
                RemoveRunningObject(word, key);
            }
        } else if (kind == QLatin1String("MESSAGEPROCESSOR")) {
            std::shared_ptr<ComponentObject> processor = MessageProcessor();
            if (!processor)
                return;
            if (start) {
                startManager(*processor);
                s.RequestResult = status(*processor) == 1 ? 1 : 0;
            } else {
                stopManager(*processor);
                s.RequestResult = status(*processor) == 0 ? 1 : 0;
            }
        } else if (kind == QLatin1String("JOB")) {
            const QString key = QStringLiteral("JOB") + id;
            if (start) {
                if (!isWholeNumber(id.trimmed()))
                    throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("frmStatus"));
                std::shared_ptr<ComponentObject> job =
                    createComponent(QString::fromLatin1(JobProgram), QString::fromLatin1(JobProgID));
                if (!job)
                    return;
                const qint16 result = startJob(*job, id.trimmed().toInt());
                RemoveRunningObject(QStringLiteral("JOB"), key);
                if (result == 1) {
                    s.RequestResult = 1;
                    RunningJobs.add(key, job);
                }
            } else if (IsJobRunning(id)) {
                if (stopJob(*RunningJobs.value(key))) {
                    s.RequestResult = 1;
                    RemoveRunningObject(QStringLiteral("JOB"), key);
                }
            }
        }
    } catch (...) {
        QString text;
        if (kind == QLatin1String("ACCOUNT"))
            text = QStringLiteral("An error occured while starting the account.");
        else if (kind == QLatin1String("MESSAGEPROCESSOR"))
            text = QStringLiteral("An error occured while starting the Message Processor.");
        else
            text = QStringLiteral("An error occured while starting the Job.");
        Service::LogErrorDetails(text, true);
        s.RequestResult = 0;
    }
}
