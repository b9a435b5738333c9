#pragma once

#include "server/runtime/RunningCollection.h"

#include <QString>

#include <functional>
#include <memory>

class ComRegistry;
class ComponentObject;
class ServerHost;

// The components the management program runs: the connection workers, the
// jobs and the message processor, each on the host of its server program,
// and the shut-down of all of them. One object for the process, used on the
// GUI thread.
class RunningComponents
{
public:
    static constexpr auto SmppProgram = "QOVASMPP34ThreadMGR";
    static constexpr auto PhoneProgram = "QOVAPDUThreadMGR";
    static constexpr auto JobProgram = "QOVATPDataFetch";
    static constexpr auto ProcessorProgram = "QOVAMessageProcessor";
    static constexpr auto SmppProgID = "QOVASMPP34ThreadMGR.CService";
    static constexpr auto PhoneProgID = "QOVAPDUThreadMGR.CService";
    static constexpr auto JobProgID = "QOVATPDataFetch.CJob";
    static constexpr auto ProcessorProgID = "QOVAMessageProcessor.CManager";

    // What the shut-down does before the components (ends the questions put
    // to the operator) and after them: the windows it unloads and the end of
    // the program (QCoreApplication::exit(0) by default).
    struct ShutdownHooks {
        std::function<void()> endQuestions;
        std::function<void()> unloadWarningWindows;
        std::function<void()> unloadConsole;
        std::function<void()> unloadTray;
        std::function<void()> exit;
    };

    static RunningComponents &instance();
    static void reset(); // tests: a fresh object (the old one ends its hosts)

    RunningComponents();
    ~RunningComponents();

    ComRegistry &registry() { return *m_registry; }
    void setHooks(ShutdownHooks hooks) { m_hooks = std::move(hooks); }
    ShutdownHooks &hooks() { return m_hooks; }

    RunningCollection RunningSMPP;
    RunningCollection RunningPhones;
    RunningCollection RunningJobs;

    // The message processor, created on first use; null when its ProgID is
    // not available.
    std::shared_ptr<ComponentObject> MessageProcessor();
    // A new processor object in place of the old one (the start sequence).
    std::shared_ptr<ComponentObject> NewMessageProcessor();

    // A new object of the ProgID on its program's host; null, with the line
    // " Component <ProgID> is not available." in the server log, when it
    // cannot be created.
    std::shared_ptr<ComponentObject> createComponent(const QString &program, const QString &progId);
    std::shared_ptr<ServerHost> host(const QString &program);

    // The calls on the components, with the system's arguments.
    static qint16 startConnection(ComponentObject &worker, bool smpp, qint32 accountId, const QString &agentList);
    static qint16 stopConnection(ComponentObject &worker, bool smpp);
    static bool accountError(ComponentObject &worker);
    static qint16 startJob(ComponentObject &job, qint32 jobId);
    static bool stopJob(ComponentObject &job);
    static void startManager(ComponentObject &processor);
    static void stopManager(ComponentObject &processor);
    static qint16 status(ComponentObject &processor);

    // Stops everything in order and ends the program; runs at most once.
    void ShutdownServer();
    bool isShuttingDown() const { return m_shutDown; }
    void StopAllConnections();
    void StopAllJobs();

    // Whether the AC, SV or JB row of the node key has State 1.
    bool IsObjectRunning(const QString &nodeKey);
    QString GetActiveAgentList(const QString &connectionId = QString());
    void RemoveRunningObject(const QString &kind, const QString &key);
    void PurgeFailedConnections();
    bool IsJobRunning(const QString &jobId) const;
    // While the processor runs (Status 1): asks whether to restart it so
    // that changed rules take effect, and restarts it on Yes. Otherwise
    // nothing is asked.
    void PromptRestartProcessor();

    // A start or stop request carried out (what frmStatus's timer does):
    // action "start"/"stop", kind "account"/"job"/"messageprocessor".
    // Sets RequestResult.
    void RunRequest(const QString &action, const QString &kind, const QString &id);

    // Ends every host and joins their threads.
    void endAllHosts();

private:
    void stopConnections(RunningCollection &running, bool smpp);
    template <class F>
    void trapped(F &&step);

    std::unique_ptr<ComRegistry> m_registry;
    ShutdownHooks m_hooks;
    std::shared_ptr<ComponentObject> m_processor;
    QList<QPair<QString, std::shared_ptr<ServerHost>>> m_hosts;
    bool m_shutDown = false;
};
