#include "server/console/RecordCommands.h"

#include "agents/include/AgentPlugin.h"
#include "agents/recvworker/AgentPluginLoader.h"
#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/console/ConsoleSurface.h"
#include "server/console/ConsoleWindows.h"
#include "server/console/DeletionPlan.h"
#include "server/console/clsData.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QObject>

#include <algorithm>

namespace {

RuntimeState &state()
{
    return RuntimeState::instance();
}

void openServerDb(DbConnection &db)
{
    if (!db.isOpen() && !db.open(state().ServerDBString))
        throw ErrorException(-2147467259, db.lastError(), QStringLiteral("RecordCommands"));
}

[[noreturn]] void dbError(const DbConnection &db)
{
    throw ErrorException(-2147217900, db.lastError(), QStringLiteral("RecordCommands"));
}

DbResultSet query(DbConnection &db, const QString &sql, const QVariantList &values)
{
    openServerDb(db);
    std::optional<DbResultSet> rows = db.query(sql, values);
    if (!rows)
        dbError(db);
    rows->moveFirst();
    return *rows;
}

[[noreturn]] void noCurrentRecord()
{
    throw ErrorException(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                         QStringLiteral("DeleteRecord"));
}

void warn(const QString &text)
{
    Service::ShowServerMessage(text, MessageSink::Exclamation);
}

QString rulesNotLoaded()
{
    return QStringLiteral("The Rule management module could not be loaded. Please see the server log file for "
                          "detail.");
}

bool refuses(DeletionPlan::Check check, const QString &nodeType, const QString &id, qint32 n)
{
    switch (check) {
    case DeletionPlan::Check::SystemUser:
        return n == state().SysUserID;
    case DeletionPlan::Check::CurrentUser:
        return n == state().CurrentUserID;
    case DeletionPlan::Check::LoggedInFlag: {
        DbConnection db;
        const DbResultSet rows = query(db, DeletionPlan::loggedInStatement(), {n});
        if (rows.isEof())
            noCurrentRecord();
        if (rows.isNull(0))
            throw ErrorException(94, QStringLiteral("Invalid use of Null"), QStringLiteral("DeleteRecord"));
        return qint16(rows.value(0).toInt()) == 1;
    }
    case DeletionPlan::Check::Running:
        return RunningComponents::instance().IsObjectRunning(nodeType + id);
    case DeletionPlan::Check::Always:
        return true;
    }
    return false;
}

} // namespace

RecordCommands::RecordCommands(ConsoleSurface &console, QWidget *windowParent)
    : m_console(console), m_windowParent(windowParent)
{
}

qint16 RecordCommands::DeleteRecord(const QString &nodeType, const QString &id)
{
    DbConnection db;
    bool deleting = false;
    try {
        const DeletionPlan plan(nodeType, id);
        if (!plan.handled())
            return 0;
        const qint32 n = plan.number();
        for (const DeletionPlan::Refusal &refusal : plan.refusals) {
            if (refuses(refusal.check, nodeType, id, n)) {
                warn(refusal.text);
                return 0;
            }
        }
        for (const DeletionPlan::Question &question : plan.questions) {
            if (question.when == DeletionPlan::Ask::WhenAllocated
                && query(db, DeletionPlan::allocationStatement(), {n}).recordCount() == 0)
                continue;
            if (Service::ShowServerMessage(question.text, MessageSink::YesNo | MessageSink::Question)
                != MessageSink::Yes)
                return 0;
        }
        bool recurring = false;
        if (std::any_of(plan.statements.cbegin(), plan.statements.cend(),
                        [](const DeletionPlan::Statement &s) { return s.recurringOnly; })) {
            const DbResultSet task = query(db, DeletionPlan::taskStatement(), {n});
            if (task.isEof())
                noCurrentRecord();
            recurring = task.text(QStringLiteral("SCHEDULE_TYPE")) == QLatin1String("R");
        }

        // All statements or none: a failure part-way rolls the earlier ones back.
        deleting = true;
        openServerDb(db);
        if (!db.beginTransaction())
            dbError(db);
        for (const DeletionPlan::Statement &statement : plan.statements) {
            if (statement.recurringOnly && !recurring)
                continue;
            const bool ok = statement.procedure ? db.callProcedure(statement.sql, statement.values)
                                                : db.execute(statement.sql, statement.values);
            if (!ok)
                dbError(db);
        }
        if (!db.commit())
            dbError(db);
        deleting = false;
        db.close();

        // The record is gone: an entry the window no longer shows is no failure.
        m_console.removeListItem(nodeType + id);
        m_console.removeTreeNode(state().CurrentNodeType + state().CurrentNodeID);
        return 1;
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        Service::LogLine(QStringLiteral(" Delete Type : ") + nodeType + QStringLiteral("  Delete ID : ") + id);
        Service::LogErrorDetails(QStringLiteral("Error while deleting record."), deleting);
        return 0;
    }
}

void RecordCommands::EditRecord(const QString &nodeType, const QString &id)
{
    try {
        if (nodeType == QLatin1String("US")) {
            showWindow(QStringLiteral("frmUser"), QStringLiteral("UserId"), id);
        } else if (nodeType == QLatin1String("AC")) {
            showWindow(QStringLiteral("frmAccount"), QStringLiteral("AccountID"), id);
        } else if (nodeType == QLatin1String("SV")) {
            showWindow(QStringLiteral("frmService"), QStringLiteral("serviceid"), id);
        } else if (nodeType == QLatin1String("RU")) {
            const qint16 result = showRules(id);
            if (result == 0) {
                warn(rulesNotLoaded());
                return;
            }
            m_console.Load_ListView(QStringLiteral("RU"), QString());
            if (result == 99)
                RunningComponents::instance().PromptRestartProcessor();
        } else if (nodeType == QLatin1String("MP")) {
            showWindow(QStringLiteral("frmMessageProcessor"));
        } else if (nodeType == QLatin1String("JB")) {
            showWindow(QStringLiteral("frmJob"), QStringLiteral("Job_id"), id);
        } else if (nodeType == QLatin1String("RE")) {
            showWindow(QStringLiteral("frmRemoteEvent"), QStringLiteral("EventCode"), id);
        } else if (nodeType == QLatin1String("RT")) {
            showTaskWindow(Service::GetTaskEventCode(id), id);
        }
    } catch (...) {
        Service::LogLine(QStringLiteral(" Edit Type : ") + nodeType + QStringLiteral("  Edit ID : ") + id);
        Service::LogErrorDetails(QStringLiteral("Error while editing record."));
    }
}

void RecordCommands::AddRecord(const QString &nodeType)
{
    try {
        if (nodeType == QLatin1String("US")) {
            showWindow(QStringLiteral("frmUser"), QStringLiteral("UserId"));
        } else if (nodeType == QLatin1String("AC")) {
            showWindow(QStringLiteral("frmAccount"), QStringLiteral("AccountID"));
        } else if (nodeType == QLatin1String("SV")) {
            showWindow(QStringLiteral("frmService"), QStringLiteral("serviceid"));
        } else if (nodeType == QLatin1String("RU")) {
            if (showRules(QString()) == 0) {
                warn(rulesNotLoaded());
                return;
            }
            m_console.Load_Treeview();
            m_console.Load_ListView(QStringLiteral("RU"), QString());
            RunningComponents::instance().PromptRestartProcessor();
        } else if (nodeType == QLatin1String("JB")) {
            showWindow(QStringLiteral("frmJob"), QStringLiteral("Job_id"));
        } else if (nodeType == QLatin1String("RE")) {
            showTaskWindow(state().CurrentNodeID, QString());
        } else if (nodeType == QLatin1String("RT")) {
            showTaskWindow(Service::GetTaskEventCode(state().CurrentNodeID), QString());
        }
    } catch (...) {
        Service::LogLine(QStringLiteral(" Add Type : ") + nodeType);
        Service::LogErrorDetails(QStringLiteral("Error while adding record."));
    }
}

void RecordCommands::ShowServiceProperties(const QString &nodeType, const QString &id)
{
    if (nodeType != QLatin1String("SV"))
        return;
    try {
        DbConnection db;
        const DbResultSet service =
            query(db, QStringLiteral("SELECT * FROM SMS_SERVICE WHERE ID = ?"), {clsData::recordId(id)});
        db.close();
        if (service.isEof())
            return;
        const QString progId = service.text(QStringLiteral("PROGID"));
        const QString name = service.text(QStringLiteral("NAME"));

        // From here a failure is answered by the warning, not the log.
        bool shown = false;
        try {
            std::unique_ptr<QObject> page =
                AgentPluginLoader(RunningComponents::instance().registry()).createProperties(progId);
            if (auto *properties = qobject_cast<IAgentProperties *>(page.get())) {
                properties->Show(state().ServerDBType, state().ServerDBString);
                shown = true;
            }
        } catch (...) {
        }
        if (!shown)
            warn(QStringLiteral("Properties not available for '") + name + QStringLiteral("'") + u'\r'
                 + QStringLiteral("Note that 'Properties' is available only for those Incoming Agent Services ")
                 + QStringLiteral("which implement and expose a 'Properties' interface. ")
                 + QStringLiteral("Please contact the Agent Service vendor to confirm whether a 'Properties' ")
                 + QStringLiteral("interface is available for this Service."));
    } catch (...) {
        Service::LogLine(QStringLiteral(" Error loading properties for Agent Service : ") + id);
        Service::LogErrorDetails(QStringLiteral("Error while loading properties."));
    }
}

void RecordCommands::showWindow(const QString &formName, const QString &property, const QString &value)
{
    ConsoleWindows::Properties properties;
    if (!property.isEmpty())
        properties.emplace_back(property.toLatin1(), value);
    ConsoleWindows::showModal(formName, properties, m_console, m_windowParent);
}

void RecordCommands::showTaskWindow(const QString &eventCode, const QString &taskCode)
{
    ConsoleWindows::showModal(QStringLiteral("frmRemoteEventTask"),
                              {{QByteArrayLiteral("EventCode"), eventCode}, {QByteArrayLiteral("TaskCode"), taskCode}},
                              m_console, m_windowParent);
}

qint16 RecordCommands::showRules(const QString &ruleId)
{
    QString reason;
    const std::unique_ptr<QObject> rules =
        RunningComponents::instance().registry().create(QString::fromLatin1(RuleUIProgID), &reason);
    if (!rules)
        throw ErrorException(429, reason, QString::fromLatin1(RuleUIProgID));
    return qint16(ComponentObject::invoke(*rules, "ShowRules", {QString::number(state().CurrentUserID), ruleId})
                      .toInt());
}
