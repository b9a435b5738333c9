#include "server/runtime/ComponentStartSequence.h"

#include "common/ErrorRecord.h"
#include "common/Nvl.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/console/IBaseData.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/DefaultRecords.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

namespace {

RuntimeState &state()
{
    return RuntimeState::instance();
}

void log(const QString &text)
{
    Service::LogLine(text);
}

[[noreturn]] void dbError(const DbConnection &db)
{
    throw ErrorException(-2147217900, db.lastError(), QStringLiteral("frmSplash"));
}

std::optional<DbResultSet> readList(std::optional<DbResultSet> (IBaseData::*read)(const QVariant &))
{
    if (!state().BaseData)
        return std::nullopt;
    return (state().BaseData.get()->*read)(QVariant());
}

} // namespace

void ComponentStartSequence::show(const QString &text)
{
    if (m_hooks.showProgress)
        m_hooks.showProgress(text);
}

bool ComponentStartSequence::shutDownBegun()
{
    // A shut-down that came while the start waited (on a question, say) has
    // stopped what was started; nothing more is started after it.
    if (!RunningComponents::instance().isShuttingDown())
        return false;
    if (!m_abandoned) {
        m_abandoned = true;
        log(QStringLiteral(" Server start abandoned: the server is shutting down."));
    }
    return true;
}

template <class F>
void ComponentStartSequence::guarded(F &&step)
{
    try {
        step();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while starting server"), false);
    }
}

void ComponentStartSequence::run()
{
    DefaultRecords defaults([this](const QString &text) { show(text); });

    {
        DbConnection db;
        guarded([&] {
            show(QStringLiteral("Checking Connections..."));
            log(QStringLiteral(" Checking Connections..."));
            if (!db.open(state().ServerDBString))
                dbError(db);
            if (!db.execute(QStringLiteral("UPDATE SMS_ACCOUNT SET STATE = 0 WHERE STATE = 1")))
                dbError(db);
        });
        guarded([&] {
            show(QStringLiteral("Checking Jobs..."));
            log(QStringLiteral(" Checking Jobs..."));
            if (!db.isOpen())
                dbError(db);
            if (!db.execute(QStringLiteral("UPDATE SMS_JOBS SET STATE = 0 WHERE STATE = 1")))
                dbError(db);
        });
    }

    guarded([&] { startConnections(); });
    if (shutDownBegun())
        return;
    guarded([&] { startJobs(); });
    if (shutDownBegun())
        return;

    guarded([&] {
        show(QStringLiteral("Starting database job for processing occurence events..."));
        log(QStringLiteral(" Starting database job for processing occurence events..."));
        DbConnection db;
        if (!db.open(state().ServerDBString))
            dbError(db);
        if (!db.callProcedure(QStringLiteral("DB_PKG_NOTIFICATION.START_OCCURENCE_JOB")))
            dbError(db);
    });
    show(QStringLiteral("Database job started"));
    log(QStringLiteral(" Database job started"));

    bool noFolders = true;
    guarded([&] {
        std::optional<DbResultSet> folders = readList(&IBaseData::GetFoldersData);
        noFolders = !folders || folders->isEof();
    });
    if (noFolders)
        guarded([&] { defaults.CreateDefaultFolders(); });
    if (shutDownBegun())
        return;

    guarded([&] {
        show(QStringLiteral("Loading scheduler data..."));
        log(QStringLiteral(" Loading scheduler data..."));
        DbConnection db;
        if (!db.open(state().ServerDBString))
            dbError(db);
        std::optional<DbResultSet> rows = db.query(QStringLiteral("SELECT * FROM SMS_SERVERSETTINGS"));
        if (!rows)
            dbError(db);
        if (!rows->isEof())
            state().ShutdownScheduleText = Nvl(rows->value(QStringLiteral("AUTOSHUTDOWN")), QString()).toString();
        show(QStringLiteral("Scheduler data loaded"));
        log(QStringLiteral(" Scheduler data loaded"));
    });

    guarded([&] {
        show(QStringLiteral("Loading Message Processor Engine..."));
        log(QStringLiteral(" Loading Message Processor Engine."));
        RunningComponents &running = RunningComponents::instance();
        std::shared_ptr<ComponentObject> processor = running.NewMessageProcessor();
        if (!processor)
            return;
        RunningComponents::startManager(*processor);
        switch (RunningComponents::status(*processor)) {
        case -1:
            show(QStringLiteral("Message Processor Engine failed to start"));
            log(QStringLiteral(" Message Processor Engine failed to start."));
            break;
        case 0:
            show(QStringLiteral("Message Processor Engine is stopped"));
            log(QStringLiteral(" Message Processor Engine is stopped."));
            break;
        case 1:
            show(QStringLiteral("Message Processor Engine running"));
            log(QStringLiteral(" Message Processor Engine running."));
            break;
        default:
            break;
        }
    });

    if (shutDownBegun())
        return;
    show(QStringLiteral("Starting Notification Server..."));
    log(QStringLiteral(" Loading console..."));
    guarded([&] {
        if (m_hooks.loadTray)
            m_hooks.loadTray();
    });
    guarded([&] {
        if (m_hooks.loadConsole)
            m_hooks.loadConsole();
    });
    log(QStringLiteral(" ORVANTE XUB Enterprise Server started."));
}

void ComponentStartSequence::startConnections()
{
    std::optional<DbResultSet> rows;
    try {
        rows = readList(&IBaseData::GetAccountData);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while starting server"), false);
        rows.reset();
    }
    show(QStringLiteral("Loading Connections..."));
    log(QStringLiteral(" Loading autostart Connections..."));
    if (!rows || rows->isEof()) {
        const int answer = Service::ShowServerMessage(
            QStringLiteral("No Connections are defined!") + QStringLiteral("\r\n\r\n")
                + QStringLiteral("Notification Server can automatically create the required Connections now. You can "
                                 "also choose to create them manually at a later time. Would you like Notification "
                                 "Server to create the Connections now?"),
            MessageSink::YesNo | MessageSink::Question);
        if (answer == MessageSink::Yes)
            DefaultRecords([this](const QString &text) { show(text); }).CreateDefaultConnections();
        return;
    }
    RunningComponents &running = RunningComponents::instance();
    for (rows->moveFirst(); !rows->isEof() && !shutDownBegun(); rows->moveNext()) {
        guarded([&] {
            const QString type = rows->text(QStringLiteral("TYPE"));
            const QString mode = rows->text(QStringLiteral("Startmode"));
            if (mode != QLatin1String("A") || (type != QLatin1String("S") && type != QLatin1String("P")))
                return;
            const bool smpp = type == QLatin1String("S");
            const qint32 id = rows->toInt(QStringLiteral("ID"));
            const QString name = rows->text(QStringLiteral("NAME"));
            std::shared_ptr<ComponentObject> worker = smpp
                ? running.createComponent(QString::fromLatin1(RunningComponents::SmppProgram),
                                          QString::fromLatin1(RunningComponents::SmppProgID))
                : running.createComponent(QString::fromLatin1(RunningComponents::PhoneProgram),
                                          QString::fromLatin1(RunningComponents::PhoneProgID));
            qint16 result = 0;
            if (worker)
                result = RunningComponents::startConnection(*worker, smpp, id,
                                                            running.GetActiveAgentList(QString::number(id)));
            if (result == 1) {
                const QString word = smpp ? QStringLiteral("SMPP") : QStringLiteral("PHONE");
                const QString key = word + QString::number(id);
                running.RemoveRunningObject(word, key);
                (smpp ? running.RunningSMPP : running.RunningPhones).add(key, worker);
                log(QStringLiteral(" Connection ") + name + QStringLiteral(" started."));
            } else {
                log(QStringLiteral(" Connection ") + name + QStringLiteral(" failed to start."));
            }
        });
    }
}

void ComponentStartSequence::startJobs()
{
    show(QStringLiteral("Loading Jobs..."));
    log(QStringLiteral(" Loading autostart Jobs..."));
    std::optional<DbResultSet> rows;
    try {
        rows = readList(&IBaseData::GetJobs);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while starting server"), false);
        rows.reset();
    }
    if (!rows || rows->isEof()) {
        const int answer = Service::ShowServerMessage(
            QStringLiteral("No Jobs are defined!") + QStringLiteral("\r\n\r\n")
                + QStringLiteral("Notification Server can automatically create the required Jobs now. You can also "
                                 "choose to create them manually at a later time. Would you like Notification Server "
                                 "to create the Jobs now?"),
            MessageSink::YesNo | MessageSink::Question);
        if (answer == MessageSink::Yes)
            DefaultRecords([this](const QString &text) { show(text); }).CreateDefaultJob();
        return;
    }
    RunningComponents &running = RunningComponents::instance();
    for (rows->moveFirst(); !rows->isEof() && !shutDownBegun(); rows->moveNext()) {
        guarded([&] {
            bool ok = false;
            if (rows->toInt(QStringLiteral("AUTOSTART"), 0, &ok) != 1 || rows->isNull(QStringLiteral("AUTOSTART")))
                return;
            const qint32 id = rows->toInt(QStringLiteral("ID"));
            const QString name = rows->text(QStringLiteral("NAME"));
            std::shared_ptr<ComponentObject> job = running.createComponent(
                QString::fromLatin1(RunningComponents::JobProgram), QString::fromLatin1(RunningComponents::JobProgID));
            const qint16 result = job ? RunningComponents::startJob(*job, id) : qint16(0);
            if (result == 1) {
                running.RunningJobs.add(QStringLiteral("JOB") + QString::number(id), job);
                log(QStringLiteral(" Job ") + name + QStringLiteral(" started."));
            } else {
                log(QStringLiteral(" Job ") + name + QStringLiteral(" failed to start."));
            }
        });
    }
}
