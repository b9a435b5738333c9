#include "server/console/frmContextMenu.h"

#include "common/ProgramFolder.h"
#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "server/console/ConsoleSurface.h"
#include "server/console/RecordCommands.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/ServerRequests.h"
#include "server/runtime/Service.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

constexpr int RuntAtServer = 1;
constexpr int Management = 1;
constexpr int TwipsPerPixel = 15;

RuntimeState &state()
{
    return RuntimeState::instance();
}

// A component that is not there answers as an uninitialised one would.
void notInitialised(const char *text)
{
    const QString message = QString::fromLatin1(text);
    Service::ShowServerMessage(message, MessageSink::Exclamation);
    Service::LogLine(u' ' + message);
}

} // namespace

frmContextMenu::frmContextMenu(ConsoleSurface &console, RecordCommands &commands, QWidget *parent)
    : QWidget(parent, Qt::Window), m_console(console), m_commands(commands)
{
    // A window of its own, so that it stays hidden when its owner shows.
    setObjectName(QStringLiteral("frmContextMenu"));
    setWindowTitle(QStringLiteral("Context Menu for User Screen"));
    mnuContext = new QMenu(QStringLiteral("User Context"), this);
    mnuContext->setObjectName(QStringLiteral("mnuContext"));

    mnuNew = addItem("mnuNew", QStringLiteral("&New"), &frmContextMenu::mnuNew_Click);
    mnuSep = addItem("mnuSep", QString());
    mnuEdit = addItem("mnuEdit", QStringLiteral("&Edit"), &frmContextMenu::mnuEdit_Click);
    mnuDelete = addItem("mnuDelete", QStringLiteral("&Delete"), &frmContextMenu::mnuDelete_Click);
    mnuAddressBook = addItem("mnuAddressBook", QStringLiteral("&Address Book"), &frmContextMenu::mnuAddressBook_Click);
    mnuManageTemplates =
        addItem("mnuManageTemplates", QStringLiteral("Manage Templates"), &frmContextMenu::mnuManageTemplates_Click);
    mnuSep1 = addItem("mnuSep1", QString());
    mnuImportContacts =
        addItem("mnuImportContacts", QStringLiteral("&Import Contacts"), &frmContextMenu::mnuImportContacts_Click);
    mnuExportContacts =
        addItem("mnuExportContacts", QStringLiteral("&Export Contacts"), &frmContextMenu::mnuExportContacts_Click);
    mnuSep2 = addItem("mnuSep2", QString());
    mnuStart = addItem("mnuStart", QStringLiteral("&Start"), &frmContextMenu::mnuStart_Click);
    mnuStop = addItem("mnuStop", QStringLiteral("Sto&p"), &frmContextMenu::mnuStop_Click);
    mnuSep4 = addItem("mnuSep4", QString());
    mnuProperties = addItem("mnuProperties", QStringLiteral("&Properties"), &frmContextMenu::mnuProperties_Click);
    mnuSep3 = addItem("mnuSep3", QString());
    mnuRefresh = addItem("mnuRefresh", QStringLiteral("&Refresh"), &frmContextMenu::mnuRefresh_Click);
}

QAction *frmContextMenu::addItem(const char *name, const QString &caption, void (frmContextMenu::*click)())
{
    QAction *action = mnuContext->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (click)
        m_clicks.insert(action, click);
    else
        action->setSeparator(true);
    return action;
}

void frmContextMenu::prepareMenu()
{
    const QString type = state().CurrentNodeType;
    const QString id = state().CurrentNodeID;
    const bool running =
        MenuRules::asksRunning(type, id.isEmpty()) && RunningComponents::instance().IsObjectRunning(type + id);
    const MenuRules rules(type, id.isEmpty(), state().CurrentNodeTag, running, m_carried);
    m_carried = rules.carried();
    for (QAction *action : mnuContext->actions()) {
        action->setVisible(rules.visible.value(action->objectName()));
        if (rules.enabled.contains(action->objectName()))
            action->setEnabled(rules.enabled.value(action->objectName()));
    }
    mnuNew->setText(rules.newCaption);
}

void frmContextMenu::Show_Menu(std::optional<QPoint> at)
{
    prepareMenu();
    const QPoint where = at ? mapToGlobal(QPoint(qRound(-1000.0 / TwipsPerPixel), qRound(-500.0 / TwipsPerPixel)))
                            : QCursor::pos();
    // The item runs here, after the menu closed, so its failures reach our caller.
    if (QAction *chosen = mnuContext->exec(where)) {
        if (const auto click = m_clicks.value(chosen))
            (this->*click)();
    }
}

bool frmContextMenu::selectListItem()
{
    const std::optional<QString> key = m_console.listSelectedKey();
    if (!key)
        return false;
    ServerLookups::SplitNodeKey(*key);
    return true;
}

void frmContextMenu::mnuNew_Click()
{
    const std::optional<QString> key = m_console.treeSelectedKey();
    if (!key)
        return;
    ServerLookups::SplitNodeKey(*key);
    m_commands.AddRecord(state().CurrentNodeType);
}

void frmContextMenu::mnuEdit_Click()
{
    if (selectListItem())
        m_commands.EditRecord(state().CurrentNodeType, state().CurrentNodeID);
}

void frmContextMenu::mnuDelete_Click()
{
    if (selectListItem())
        m_commands.DeleteRecord(state().CurrentNodeType, state().CurrentNodeID);
}

void frmContextMenu::mnuProperties_Click()
{
    if (selectListItem())
        m_commands.ShowServiceProperties(state().CurrentNodeType, state().CurrentNodeID);
}

void frmContextMenu::mnuStart_Click()
{
    startOrStop(true);
}

void frmContextMenu::mnuStop_Click()
{
    startOrStop(false);
}

void frmContextMenu::startOrStop(bool start)
{
    const std::optional<QString> key = m_console.treeSelectedKey();
    if (!key)
        return;
    ServerLookups::SplitNodeKey(*key);
    const QString type = state().CurrentNodeType;
    const QString id = state().CurrentNodeID;
    const QString kind = type == QLatin1String("AC")   ? QStringLiteral("Connection")
                         : type == QLatin1String("JB") ? QStringLiteral("Job")
                                                       : QString();
    // Only a connection or job record is started or stopped from here.
    if (kind.isEmpty() || id.trimmed().isEmpty())
        return;
    // The request leaves its own result; no earlier request's shows through.
    state().RequestResult = 0;
    if (start)
        ServerRequests::StartObject(type, id, m_console.treeSelectedText());
    else
        ServerRequests::StopObject(type, id, m_console.treeSelectedText());
    const bool done = state().RequestResult.toInt() == 1;
    const bool running = start == done;
    m_console.setToolbarButtonEnabled(QStringLiteral("start"), !running);
    m_console.setToolbarButtonEnabled(QStringLiteral("stop"), running);
    if (!done)
        Service::ShowServerMessage(QStringLiteral("The selected ") + kind
                                       + (start ? QStringLiteral(" could not be started.")
                                                : QStringLiteral(" could not be stopped.")),
                                   MessageSink::Critical);
    m_console.Load_ListView(type, id);
}

void frmContextMenu::mnuAddressBook_Click()
{
    const std::shared_ptr<QObject> book = state().AddressBook;
    if (!book)
        return notInitialised("Initialisation routine for AddressBook DLL has not been done.");
    ComponentObject::invoke(*book, "LoadAddressBook", {state().CurrentUserID});
}

void frmContextMenu::mnuManageTemplates_Click()
{
    const std::shared_ptr<QObject> templates = state().Templates;
    if (!templates)
        return notInitialised("Initialization routine for the DLL has not been done.");
    ComponentObject::invoke(*templates, "LoadTemplates", {state().CurrentUserID, Management});
}

void frmContextMenu::mnuImportContacts_Click()
{
    importExport(true);
}

void frmContextMenu::mnuExportContacts_Click()
{
    importExport(false);
}

void frmContextMenu::importExport(bool importing)
{
    RuntimeState &s = state();
    if (!s.ImpExp) {
        if (std::unique_ptr<QObject> made = RunningComponents::instance().registry().create(QString::fromLatin1(ImpExpProgID)))
            s.ImpExp = std::shared_ptr<QObject>(std::move(made));
    }
    const std::shared_ptr<QObject> manager = s.ImpExp;
    if (!manager)
        return notInitialised("Initialisation routine for the DLL has not been done.");
    const QString logPath = programFilePath(importing ? QStringLiteral("Import.log") : QStringLiteral("Export.log"));
    ComponentObject::invoke(*manager, "Init", {QStringLiteral(""), s.ServerDBString, RuntAtServer, logPath});
    ComponentObject::write(*manager, "LogFile", logPath);
    ComponentObject::invoke(*manager, importing ? "ImportContacts" : "ExportContacts", {s.CurrentUserID});
}

void frmContextMenu::mnuRefresh_Click()
{
    m_console.RefreshConsole();
}
