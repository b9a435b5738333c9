#include "server/console/frmConsole.h"

#include "common/ErrorRecord.h"
#include "common/ProgramFolder.h"
#include "common/ReportInstance.h"
#include "platform/sink/MessageSink.h"
#include "server/console/ConsoleList.h"
#include "server/console/ConsoleGrid.h"
#include "server/console/ConsoleKeys.h"
#include "server/console/ConsolePlacement.h"
#include "server/console/ConsoleWindows.h"
#include "server/console/DrawingLock.h"
#include "server/console/IBaseData.h"
#include "server/console/NavigationTree.h"
#include "server/console/RecordCommands.h"
#include "server/console/ToolbarRules.h"
#include "server/console/TreeBuilder.h"
#include "server/console/WaitCursor.h"
#include "server/console/frmContextMenu.h"
#include "server/console/frmViewLog.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/ServerRequests.h"
#include "server/runtime/Service.h"
#include "server/runtime/frmAbout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Measures in twips, 15 to the pixel, rounded to the nearest pixel.
constexpr int pixels(int twips)
{
    return (twips * 2 + 15) / 30;
}

constexpr int PaneMinimum = pixels(1000);

RuntimeState &state()
{
    return RuntimeState::instance();
}

QString itemKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ConsoleList::KeyRole).toString() : QString();
}

QTreeWidgetItem *selectedItem(const QTreeWidget *view)
{
    const QList<QTreeWidgetItem *> selected = view->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

std::optional<QString> selectedKey(const QTreeWidget *view)
{
    const QTreeWidgetItem *item = selectedItem(view);
    return item ? std::optional<QString>(itemKey(item)) : std::nullopt;
}

QString selectedText(const QTreeWidget *view)
{
    const QTreeWidgetItem *item = selectedItem(view);
    return item ? item->text(0) : QString();
}

// The pictures of the tree's image list, by number.
QIcon treeIcon(int picture)
{
    static const QHash<int, QStyle::StandardPixmap> pixmaps = {
        {1, QStyle::SP_DriveNetIcon},          {2, QStyle::SP_DriveHDIcon},
        {3, QStyle::SP_ComputerIcon},          {4, QStyle::SP_MessageBoxInformation},
        {5, QStyle::SP_FileIcon},              {6, QStyle::SP_DesktopIcon},
        {7, QStyle::SP_FileLinkIcon},          {8, QStyle::SP_DirHomeIcon},
        {9, QStyle::SP_FileDialogContentsView}, {10, QStyle::SP_FileDialogListView},
        {11, QStyle::SP_DirIcon},              {12, QStyle::SP_DirLinkIcon},
        {13, QStyle::SP_FileDialogInfoView},   {14, QStyle::SP_ArrowRight},
        {15, QStyle::SP_FileDialogDetailedView}, {16, QStyle::SP_BrowserReload},
        {17, QStyle::SP_MediaPlay},            {18, QStyle::SP_FileDialogStart},
        {19, QStyle::SP_DialogApplyButton},
    };
    return QApplication::style()->standardIcon(pixmaps.value(picture, QStyle::SP_FileIcon));
}

// A read of step 1 of the rebuild: no row set fails it.
DbResultSet fetched(std::optional<DbResultSet> rows, const char *member)
{
    if (!rows)
        throw ErrorException(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                             QString::fromLatin1(member));
    return std::move(*rows);
}

template <class F>
void trapped(const char *errorText, F &&work)
{
    try {
        work();
    } catch (...) {
        Service::LogErrorDetails(QString::fromLatin1(errorText), false);
    }
}

const QStringList &perRecordKinds()
{
    static const QStringList kinds = {QStringLiteral("FO"), QStringLiteral("GR"), QStringLiteral("RE"),
                                      QStringLiteral("RM"), QStringLiteral("RT"), QStringLiteral("TM")};
    return kinds;
}

const QStringList &gridKinds()
{
    static const QStringList kinds = {QStringLiteral("CN"), QStringLiteral("FO"), QStringLiteral("GR"),
                                      QStringLiteral("TM")};
    return kinds;
}

QString whatWasStarted(const QString &type)
{
    if (type == QLatin1String("AC"))
        return QStringLiteral("selected Connection");
    if (type == QLatin1String("SV"))
        return QStringLiteral("selected Service");
    if (type == QLatin1String("MP"))
        return QStringLiteral("Message Processor");
    if (type == QLatin1String("JB"))
        return QStringLiteral("selected Job");
    return QString();
}

// One band of the top area: in its place, at least its width and 330 twips high.
QToolBar *fixedBar(QWidget *parent, const char *name, int minimumTwips)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setMinimumSize(pixels(minimumTwips), pixels(330));
    return bar;
}

bool startDetached(const QString &program)
{
    return QProcess::startDetached(program, {});
}

} // namespace

frmConsole::frmConsole(QWidget *parent) : QMainWindow(parent), m_launchReport(startDetached)
{
    setWindowTitle(QString::fromLatin1(Caption));
    buildLayout();
    for (const QString &type : TreeBuilder::flaggedTypes())
        m_expanded.insert(type, QStringLiteral("C"));
    // Key preview: the window sees its keys before its controls.
    qApp->installEventFilter(this);

    // Opened maximized, with a restored size to come back to. Set once the
    // controls are in, so that neither is taken from an empty window.
    if (const QScreen *where = screen())
        setGeometry(ConsolePlacement::restored(where->availableGeometry()));
    setWindowState(Qt::WindowMaximized);

    trapped("Error while loading the Server Console. Sub : Form_Load", [this] {
        Load_Treeview();
        SetToolbarOptions();
        if (state().BaseData) {
            m_grid->PrepareCountCommands();
            m_grid->PrepareTemplateCountCommand();
        }
    });
}

frmConsole::~frmConsole()
{
    // The list's and grid's handlers reach the window; they go first.
    delete m_list;
    delete m_grid;
    state().LoggedIn = false;
}

void frmConsole::buildLayout()
{
    buildMenus();

    clbMain = new QWidget(this);
    clbMain->setObjectName(QStringLiteral("clbMain"));
    auto *bands = new QHBoxLayout(clbMain);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(pixels(60));
    buildButtonMenu();
    buildRecordToolbar();
    bands->addWidget(tlbButtonMenu);
    bands->addWidget(tlbMain);
    bands->addStretch(1);
    setMenuWidget(clbMain);

    tvwUser = new NavigationTree;
    tvwUser->setObjectName(QStringLiteral("tvwUser"));
    tvwUser->setHeaderHidden(true);
    tvwUser->setColumnCount(1);
    tvwUser->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwUser->setMinimumWidth(PaneMinimum);
    tvwUser->viewport()->installEventFilter(this);
    connect(tvwUser, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) {
        if (item)
            ProcessNodeClick(itemKey(item));
    });
    // The keyboard reaches a node as a click does.
    connect(tvwUser, &NavigationTree::nodeReachedByKey, this,
            [this](QTreeWidgetItem *item) { ProcessNodeClick(itemKey(item)); });
    connect(tvwUser, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        trapped("Error occured while expanding the treeview. Sub: tvwUser_Expand",
                [&] { noteExpanded(item, true); });
    });
    connect(tvwUser, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        trapped("Error occured while collapsing the treeview. Sub: tvwUser_Collapse",
                [&] { noteExpanded(item, false); });
    });

    lvwGeneral = new QTreeWidget;
    lvwGeneral->setObjectName(QStringLiteral("lvwGeneral"));
    lvwGeneral->setRootIsDecorated(false);
    lvwGeneral->setItemsExpandable(false);
    lvwGeneral->setUniformRowHeights(true);
    lvwGeneral->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwGeneral->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwGeneral->setAllColumnsShowFocus(true);
    lvwGeneral->setColumnCount(0);

    m_commands = std::make_unique<RecordCommands>(*this, this);
    ConsoleList::Hooks listHooks;
    listHooks.setToolbarOptions = [this](const QString &key) { SetToolbarOptions(key); };
    listHooks.selectTreeNode = [this](const QString &key) { selectNode(key); };
    listHooks.editRecord = [this](const QString &type, const QString &id) { m_commands->EditRecord(type, id); };
    listHooks.deleteRecord = [this](const QString &type, const QString &id) {
        return m_commands->DeleteRecord(type, id);
    };
    listHooks.showContextMenu = [this] { showContextMenu(std::nullopt); };
    listHooks.itemClickedMark = &m_itemClicked;
    m_list = new ConsoleList(*lvwGeneral, std::move(listHooks), this);

    vsfGeneral = new QTableView;
    vsfGeneral->setObjectName(QStringLiteral("vsfGeneral"));
    vsfGeneral->horizontalHeader()->setSectionsMovable(true);

    m_pane = new QStackedWidget;
    m_pane->setObjectName(QStringLiteral("paneGeneral"));
    m_pane->addWidget(lvwGeneral);
    m_pane->addWidget(vsfGeneral);
    m_pane->setMinimumWidth(PaneMinimum);

    // The splitter moves only its rubber band while dragged and lays the
    // panes out once on release; neither pane gets narrower than 1000 twips.
    picSlider = new QSplitter(Qt::Horizontal);
    picSlider->setObjectName(QStringLiteral("picSlider"));
    picSlider->setOpaqueResize(false);
    picSlider->setChildrenCollapsible(false);
    picSlider->setHandleWidth(pixels(50));
    picSlider->addWidget(tvwUser);
    picSlider->addWidget(m_pane);
    picSlider->setStretchFactor(0, 0);
    picSlider->setStretchFactor(1, 1);
    picSlider->setSizes({pixels(3600), pixels(12000)});

    auto *client = new QWidget;
    auto *clientLayout = new QHBoxLayout(client);
    clientLayout->setContentsMargins(pixels(30), pixels(30), 0, 0);
    clientLayout->addWidget(picSlider);
    setCentralWidget(client);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(pixels(330));
    // Hidden until the grid embeds it in its load pane.
    pgrLoad = new QProgressBar(StatusBar1);
    pgrLoad->setObjectName(QStringLiteral("pgrLoad"));
    pgrLoad->setVisible(false);
    setStatusBar(StatusBar1);

    ConsoleGrid::Hooks gridHooks;
    gridHooks.showContextMenu = [this] { showContextMenu(std::nullopt); };
    gridHooks.clearStatusText = [this] { StatusBar1->clearMessage(); };
    gridHooks.itemClickedMark = &m_itemClicked;
    m_grid = new ConsoleGrid(*vsfGeneral, *pgrLoad, *StatusBar1, std::move(gridHooks), this);
}

void frmConsole::buildButtonMenu()
{
    tlbButtonMenu = fixedBar(clbMain, "tlbButtonMenu", 3105);
    tlbButtonMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Captions only, as on a menu bar.
    tlbButtonMenu->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    const struct {
        const char *key;
        const char *caption;
        QMenu *menu;
    } buttons[] = {{"server", "&Server ", mnuServer}, {"action", "&Action ", nullptr}, {"help", "&Help   ", mnuHelp}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(tlbButtonMenu);
        const QString key = QString::fromLatin1(b.key);
        button->setObjectName(key);
        button->setText(QString::fromLatin1(b.caption));
        // The window's own key handling opens these, not the mnemonic.
        button->setShortcut(QKeySequence());
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        if (b.menu)
            button->setMenu(b.menu);
        else
            connect(button, &QToolButton::clicked, this, [this, key] { tlbButtonMenu_ButtonClick(key); });
        tlbButtonMenu->addWidget(button);
        m_menuButtons.insert(key, button);
    }
}

void frmConsole::buildRecordToolbar()
{
    tlbMain = fixedBar(clbMain, "tlbMain", 3000);
    tlbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const struct {
        const char *key;
        const char *toolTip;
        const char *description;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {"refresh", "Refresh", "Refreshes the treeview", QStyle::SP_BrowserReload},
        {"sep1", nullptr, nullptr, QStyle::SP_CustomBase},
        {"add", "New", "Adds a new record", QStyle::SP_FileDialogNewFolder},
        {"edit", "Edit", "Edits an entry", QStyle::SP_FileDialogDetailedView},
        {"delete", "Delete", "Deletes an entry", QStyle::SP_TrashIcon},
        {"sep2", nullptr, nullptr, QStyle::SP_CustomBase},
        {"start", "Start", "Starts a service or account", QStyle::SP_MediaPlay},
        {"stop", "Stop", "Stop a service or account", QStyle::SP_MediaStop},
    };
    for (const auto &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *action = nullptr;
        if (!b.toolTip) {
            action = tlbMain->addSeparator();
        } else {
            action = tlbMain->addAction(style()->standardIcon(b.icon), QString());
            action->setToolTip(QString::fromLatin1(b.toolTip));
            action->setStatusTip(QString::fromLatin1(b.description));
            action->setWhatsThis(QString::fromLatin1(b.description));
            connect(action, &QAction::triggered, this, [this, key] { tlbMain_ButtonClick(key); });
        }
        action->setObjectName(key);
        m_buttons.insert(key, action);
    }
}

void frmConsole::buildMenus()
{
    mnuServer = new QMenu(this);
    mnuServer->setObjectName(QStringLiteral("mnuServer"));
    auto item = [this](QMenu *menu, const char *name, const char *caption, std::function<void()> run) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(action, &QAction::triggered, this, std::move(run));
    };
    item(mnuServer, "mnuNewSMS", "&Send SMS", [this] { mnuNewSMS_Click(); });
    mnuServer->addSeparator();
    item(mnuServer, "mnuReport", "&Report   ", [this] { mnuReport_Click(); });
    mnuServer->addSeparator();
    QMenu *clean = mnuServer->addMenu(QStringLiteral("&Clean"));
    clean->setObjectName(QStringLiteral("mnuClean"));
    item(clean, "mnuOldMessages", "&Old Messages", [this] { showForm(QStringLiteral("frmReport")); });
    item(clean, "mnuUserLogins", "&User Logins", nullptr); // does nothing
    item(clean, "mnuDeletedData", "&Deleted Data", [this] { showForm(QStringLiteral("frmPurgeDeleted")); });
    mnuServer->addSeparator();
    item(mnuServer, "mnuViewLogs", "View &Logs", [this] { mnuViewLogs_Click(); });
    mnuServer->addSeparator();
    item(mnuServer, "mnuShutdown", "Shutdown and &Exit", [this] { mnuShutdown_Click(); });

    mnuHelp = new QMenu(this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    item(mnuHelp, "mnuHelpContents", "Help &Contents", [this] { mnuHelpContents_Click(); });
    item(mnuHelp, "mnuAbout", "&About ORVANTE Notification Server", [this] { mnuAbout_Click(); });
}

void frmConsole::unload()
{
    m_unloading = true;
    close();
    state().LoggedIn = false;
}

// ---- Window events -------------------------------------------------------------

bool frmConsole::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce) {
        if (m_placed)
            firstActivation();
        else
            m_activationPending = true; // done once the window is placed
    }
    return handled;
}

void frmConsole::firstActivation()
{
    try {
        // The list takes its column widths from its width: lay the window
        // out at its shown size first.
        if (layout())
            layout()->activate();
        for (QTreeWidgetItem *node : std::as_const(m_nodes)) {
            node->setExpanded(true);
            noteExpanded(node, true);
        }
        selectNode(QStringLiteral("AC"));
        ProcessNodeClick(QStringLiteral("AC"));
        m_activatedOnce = true;
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while activating the Server Console. Sub : Form_Activate"),
                                 false);
    }
}

void frmConsole::placeAtFirstShow()
{
    m_placed = true;
    const QScreen *where = screen();
    if (!where || !(windowState() & Qt::WindowMaximized))
        return;
    // A window system that does not maximize (no window manager) leaves the
    // window where it was: it then takes the available area as a normal window.
    if (const std::optional<QRect> fill = ConsolePlacement::fillWhenRefused(where->availableGeometry(), geometry(),
                                                                            frameGeometry(), normalGeometry())) {
        setWindowState(Qt::WindowNoState);
        setGeometry(*fill);
    }
}

bool frmConsole::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && !m_placed && watched == windowHandle() && windowHandle()->isExposed()) {
        trapped("Error while activating the Server Console. Sub : Form_Activate", [this] { placeAtFirstShow(); });
        // An activation that came before the window had its size: the list
        // takes its column widths from its width.
        if (m_activationPending && !m_activatedOnce)
            firstActivation();
        m_activationPending = false;
    } else if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (keyPreview(key->key(), key->modifiers()))
                return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && tvwUser && watched == tvwUser->viewport()) {
        tvwUser_MouseUp(static_cast<QMouseEvent *>(event)->button());
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmConsole::keyPreview(int key, Qt::KeyboardModifiers modifiers)
{
    try {
        switch (ConsoleKeys::keyAction(key, modifiers)) {
        case ConsoleKeys::Action::None:
            return false;
        case ConsoleKeys::Action::Server:
            tlbButtonMenu_ButtonClick(QStringLiteral("server"));
            break;
        case ConsoleKeys::Action::Action:
            tlbButtonMenu_ButtonClick(QStringLiteral("action"));
            break;
        case ConsoleKeys::Action::Help:
            tlbButtonMenu_ButtonClick(QStringLiteral("help"));
            break;
        case ConsoleKeys::Action::Refresh:
            RefreshConsole();
            break;
        }
        return true;
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while analysing keypress in Server Console. Sub : Form_KeyDown"),
                                 false);
        return true;
    }
}

void frmConsole::closeEvent(QCloseEvent *event)
{
    try {
        if (m_unloading) {
            event->accept();
            return;
        }
        event->ignore();
        hide();
        Service::LogLine(QStringLiteral(" Console hidden..."));
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while unloading the Server Console. Sub : Form_QueryUnload"),
                                 false);
    }
    state().LoggedIn = false;
}

void frmConsole::hideEvent(QHideEvent *event)
{
    // Minimising (a hide from the window system) keeps the login; a hide by
    // the program ends it as closing does.
    if (!event->spontaneous())
        state().LoggedIn = false;
    QMainWindow::hideEvent(event);
}

// ---- Tree ------------------------------------------------------------------------

void frmConsole::Load_Treeview()
{
    try {
        const std::shared_ptr<IBaseData> data = state().BaseData;
        if (!data)
            return; // no data access object (a window without a database)
        TreeBuilder::Rows rows;
        rows.users = fetched(data->GetUserData(), "GetUserData");
        rows.accounts = fetched(data->GetAccountData(), "GetAccountData");
        rows.services = fetched(data->GetServiceData(), "GetServiceData");
        rows.groups = fetched(data->GetGroupData(), "GetGroupData");
        rows.rules = fetched(data->GetRuleData(), "GetRuleData");
        rows.folders = fetched(data->GetFoldersData(), "GetFoldersData");
        rows.jobs = fetched(data->GetJobs(), "GetJobs");
        rows.templateFolders = fetched(data->GetTemplateFolders(), "GetTemplateFolders");
        rows.events = fetched(data->GetRemoteEvents(), "GetRemoteEvents");
        rows.categories = fetched(data->GetRemoteContactCategories(), "GetRemoteContactCategories");

        const TreeBuilder::Result tree = TreeBuilder::build(
            std::move(rows), [&data](const QString &code) { return data->GetRemoteEventTasks(code); });

        DrawingLock lock(this);
        const QSignalBlocker quiet(tvwUser);
        m_nodes.clear();
        tvwUser->clear();
        for (const TreeBuilder::Node &node : tree.nodes) {
            auto *item = new QTreeWidgetItem(QStringList{node.caption});
            item->setIcon(0, treeIcon(node.icon));
            item->setData(0, ConsoleList::KeyRole, node.key);
            item->setData(0, ConsoleList::TagRole, node.tag);
            if (node.parentKey.isEmpty())
                tvwUser->addTopLevelItem(item);
            else
                m_nodes.value(node.parentKey)->addChild(item);
            m_nodes.insert(node.key, item);
        }
        for (const QString &note : tree.notes)
            Service::LogLine(note);
        if (tree.failure) {
            Service::LogErrorDetails(QStringLiteral("Error occured while loading TreeView. Sub: Load_TreeView"), false,
                                     *tree.failure);
            return;
        }
        for (const QString &type : TreeBuilder::flaggedTypes())
            m_nodes.value(type)->setExpanded(m_expanded.value(type) == QLatin1String("E"));
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while loading TreeView. Sub: Load_TreeView"), false);
    }
}

void frmConsole::noteExpanded(QTreeWidgetItem *item, bool expanded)
{
    if (const std::optional<QString> type = TreeBuilder::flagAfterExpand(itemKey(item)))
        m_expanded.insert(*type, expanded ? QStringLiteral("E") : QStringLiteral("C"));
}

QTreeWidgetItem *frmConsole::treeNode(const QString &key) const
{
    QTreeWidgetItem *node = m_nodes.value(key);
    if (!node)
        throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("tvwUser"));
    return node;
}

void frmConsole::selectNode(const QString &nodeKey)
{
    QTreeWidgetItem *node = treeNode(nodeKey);
    const QSignalBlocker quiet(tvwUser);
    tvwUser->setCurrentItem(node);
    tvwUser->scrollToItem(node);
}

void frmConsole::ProcessNodeClick(const QString &nodeKey)
{
    std::optional<WaitCursor> cursor;
    std::optional<DrawingLock> lock;
    try {
        QTreeWidgetItem *node = treeNode(nodeKey);
        RuntimeState &s = state();
        const bool reload = TreeBuilder::needsReload(nodeKey, s.CurrentNodeType, s.CurrentNodeID, m_reloadMark);
        m_reloadMark = false;

        ServerLookups::SplitNodeKey(nodeKey);
        s.CurrentNodeTag = node->data(0, ConsoleList::TagRole).toString();
        SetToolbarOptions(nodeKey);

        const QString type = s.CurrentNodeType;
        const QString id = s.CurrentNodeID;
        if (!id.isEmpty()) {
            if (reload) {
                cursor.emplace();
                lock.emplace(this);
                if (perRecordKinds().contains(type)) {
                    lvwGeneral->clear();
                    Load_ListView(type, id);
                } else {
                    Load_ListView(type, QString());
                }
                lock.reset();
                cursor.reset();
            }
            static const QStringList firstItemKinds = {QStringLiteral("FO"), QStringLiteral("GR"),
                                                       QStringLiteral("RE"), QStringLiteral("RM"),
                                                       QStringLiteral("TM")};
            if (firstItemKinds.contains(type)) {
                if (lvwGeneral->topLevelItemCount() > 0)
                    selectListItem(lvwGeneral->topLevelItem(0));
            } else {
                QTreeWidgetItem *item = listItem(nodeKey);
                if (!item)
                    throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("lvwGeneral"));
                selectListItem(item);
            }
        } else if (reload) {
            cursor.emplace();
            lock.emplace(this);
            if (type == QLatin1String("CN") || type == QLatin1String("FO") || type == QLatin1String("GR"))
                lvwGeneral->clear();
            Load_ListView(type, QString());
        }
        m_nodeClicked = true;
    } catch (...) {
        lock.reset();
        cursor.reset();
        Service::LogErrorDetails(QStringLiteral("Error occured when treeview node clicked. Sub: tvwUser_NodeClick"),
                                 false);
    }
}

void frmConsole::tvwUser_MouseUp(Qt::MouseButton button)
{
    try {
        if (button == Qt::RightButton && m_nodeClicked)
            showContextMenu(std::nullopt);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured when mouse clicked on treeview. Sub: tvwUser_MouseUp"),
                                 false);
    }
    m_nodeClicked = false;
}

void frmConsole::RefreshConsole()
{
    try {
        DrawingLock lock(this);
        const std::optional<QString> nodeKey = treeSelectedKey();
        const std::optional<QString> itemKeyBefore = listSelectedKey();

        Load_Treeview();

        if (nodeKey) {
            selectNode(*nodeKey); // a node gone with the rebuild ends the refresh here
            ServerLookups::SplitNodeKey(*nodeKey);
            m_reloadMark = true;
            ProcessNodeClick(*nodeKey);
            if (itemKeyBefore && lvwGeneral->topLevelItemCount() > 0) {
                QTreeWidgetItem *item = listItem(*itemKeyBefore);
                selectListItem(item ? item : lvwGeneral->topLevelItem(0));
                SetToolbarOptions(itemKey(lvwGeneral->currentItem()));
            }
        } else {
            selectNode(QStringLiteral("AC"));
            ProcessNodeClick(QStringLiteral("AC"));
            SetToolbarOptions(QStringLiteral("AC"));
        }
    } catch (...) {
        Service::LogErrorDetails(
            QStringLiteral("Error occured while refreshing Server Console data. Sub: RefreshConsole"), false);
    }
}

// ---- Right pane --------------------------------------------------------------------

void frmConsole::Load_ListView(const QString &nodeType, const QString &nodeId)
{
    std::optional<DrawingLock> lock;
    std::optional<WaitCursor> cursor;
    try {
        lock.emplace(this);
        m_grid->reset();
        m_pane->setCurrentWidget(lvwGeneral);
        lvwGeneral->setColumnCount(0);
        lvwGeneral->setSelectionMode(QAbstractItemView::SingleSelection);
        cursor.emplace();

        if (gridKinds().contains(nodeType)) {
            m_pane->setCurrentWidget(vsfGeneral);
            RuntimeState &s = state();
            if (nodeType == QLatin1String("CN"))
                m_grid->ListContacts(0, QStringLiteral("F"));
            else if (nodeType == QLatin1String("FO"))
                m_grid->ListContacts(s.CurrentNodeID, QStringLiteral("F"));
            else if (nodeType == QLatin1String("GR"))
                m_grid->ListContacts(s.CurrentNodeID, QStringLiteral("G"));
            else
                m_grid->List_Templates(s.CurrentNodeID);
        } else {
            m_list->Load_ListView(nodeType, nodeId);
        }
    } catch (...) {
        cursor.reset();
        lock.reset();
        Service::LogErrorDetails(QStringLiteral("Error occured while loading ListView. Sub: Load_ListView"), false);
    }
}

QTreeWidgetItem *frmConsole::listItem(const QString &key) const
{
    for (int i = 0; i < lvwGeneral->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvwGeneral->topLevelItem(i);
        if (itemKey(item) == key)
            return item;
    }
    return nullptr;
}

void frmConsole::selectListItem(QTreeWidgetItem *item)
{
    // A selection made here is not an item click.
    const QSignalBlocker quiet(lvwGeneral);
    lvwGeneral->setCurrentItem(item);
    lvwGeneral->scrollToItem(item);
}

// ---- Surface -----------------------------------------------------------------------

std::optional<QString> frmConsole::treeSelectedKey() const
{
    return selectedKey(tvwUser);
}

QString frmConsole::treeSelectedText() const
{
    return selectedText(tvwUser);
}

std::optional<QString> frmConsole::listSelectedKey() const
{
    return selectedKey(lvwGeneral);
}

QString frmConsole::listSelectedText() const
{
    return selectedText(lvwGeneral);
}

bool frmConsole::removeListItem(const QString &key)
{
    QTreeWidgetItem *item = listItem(key);
    if (!item)
        return false;
    delete item;
    return true;
}

void frmConsole::forgetNodes(QTreeWidgetItem *item)
{
    m_nodes.remove(itemKey(item));
    for (int i = 0; i < item->childCount(); ++i)
        forgetNodes(item->child(i));
}

bool frmConsole::removeTreeNode(const QString &key)
{
    QTreeWidgetItem *node = m_nodes.value(key);
    if (!node)
        return false;
    forgetNodes(node);
    delete node;
    return true;
}

void frmConsole::setToolbarButtonEnabled(const QString &buttonKey, bool enabled)
{
    if (QAction *button = m_buttons.value(buttonKey))
        button->setEnabled(enabled);
}

// ---- Tool bars ---------------------------------------------------------------------

// A processor that cannot be made or asked counts as not running.
qint16 frmConsole::processorStatus()
{
    try {
        const std::shared_ptr<ComponentObject> processor = RunningComponents::instance().MessageProcessor();
        return processor ? RunningComponents::status(*processor) : qint16(-1);
    } catch (...) {
        return -1;
    }
}

void frmConsole::SetToolbarOptions(const QString &nodeKey)
{
    try {
        if (!nodeKey.isEmpty())
            ServerLookups::SplitNodeKey(nodeKey);
        const QString type = state().CurrentNodeType;
        const QString id = state().CurrentNodeID;
        const bool treeHasSelection = treeSelectedKey().has_value();
        const bool running = ToolbarRules::needsRunning(type, id, treeHasSelection)
                                 && RunningComponents::instance().IsObjectRunning(type + id);
        const qint16 status = ToolbarRules::needsStatus(type) ? processorStatus() : 0;
        const ToolbarRules::Buttons buttons = ToolbarRules::decide(type, id, treeHasSelection, running, status);
        for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
            if (QAction *button = m_buttons.value(it.key())) {
                button->setVisible(it->shown);
                button->setEnabled(it->enabled);
            }
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while setting toolbar options. Sub: SetToolbarOptions"),
                                 false);
    }
}

void frmConsole::tlbButtonMenu_ButtonClick(const QString &key)
{
    try {
        if (key == QLatin1String("action")) {
            QToolButton *button = m_menuButtons.value(key);
            showContextMenu(button->mapTo(this, QPoint(0, button->height())));
        } else if (QToolButton *button = m_menuButtons.value(key)) {
            button->showMenu();
        }
    } catch (...) {
        Service::LogErrorDetails(
            QStringLiteral("Error while activating button menu items. Sub : tlbButtonMenu_ButtonClick"), false);
    }
}

frmContextMenu &frmConsole::contextMenu()
{
    if (!m_contextMenu) {
        m_contextMenu = new frmContextMenu(*this, *m_commands, this);
        m_contextMenu->hide();
    }
    return *m_contextMenu;
}

void frmConsole::showContextMenu(std::optional<QPoint> at)
{
    frmContextMenu &menu = contextMenu();
    if (at) {
        // `at` is in this window; the menu form is a window of its own whose
        // client area is placed on the screen (whatever its frame), and the
        // menu opens 1000 by 500 twips left of and above that.
        menu.setGeometry(QRect(mapToGlobal(*at + QPoint(pixels(1000), pixels(500))), menu.size()));
    }
    menu.Show_Menu(at);
}

void frmConsole::tlbMain_ButtonClick(const QString &key)
{
    try {
        if (key == QLatin1String("refresh")) {
            RefreshConsole();
        } else if (key == QLatin1String("add")) {
            if (const std::optional<QString> node = treeSelectedKey()) {
                ServerLookups::SplitNodeKey(*node);
                m_commands->AddRecord(state().CurrentNodeType);
            }
        } else if (key == QLatin1String("edit")) {
            if (const std::optional<QString> item = listSelectedKey()) {
                ServerLookups::SplitNodeKey(*item);
                m_commands->EditRecord(state().CurrentNodeType, state().CurrentNodeID);
            }
        } else if (key == QLatin1String("delete")) {
            if (const std::optional<QString> item = listSelectedKey()) {
                ServerLookups::SplitNodeKey(*item);
                if (m_commands->DeleteRecord(state().CurrentNodeType, state().CurrentNodeID) == 1) {
                    const QString top = state().CurrentNodeType;
                    selectNode(top);
                    ProcessNodeClick(top);
                }
            }
        } else if (key == QLatin1String("start") || key == QLatin1String("stop")) {
            startOrStop(key == QLatin1String("start"));
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error while activating icon menu items. Sub : tlbMain_ButtonClick"),
                                 false);
    }
}

void frmConsole::startOrStop(bool start)
{
    const std::optional<QString> key = listSelectedKey();
    if (!key)
        return;
    ServerLookups::SplitNodeKey(*key);
    RuntimeState &s = state();
    const QString type = s.CurrentNodeType;
    const QString id = s.CurrentNodeID;
    // The result of an earlier request must not answer for this one.
    s.RequestResult = 0;
    if (start)
        ServerRequests::StartObject(type, id, listSelectedText());
    else
        ServerRequests::StopObject(type, id, listSelectedText());
    const bool done = s.RequestResult.toInt() == 1;
    const bool runsNow = start == done;
    setToolbarButtonEnabled(QStringLiteral("start"), !runsNow);
    setToolbarButtonEnabled(QStringLiteral("stop"), runsNow);
    if (!done)
        Service::ShowServerMessage(QStringLiteral("The ") + whatWasStarted(type)
                                       + (start ? QStringLiteral(" could not be started.")
                                                : QStringLiteral(" could not be stopped.")),
                                   MessageSink::Critical);
    Load_ListView(type, id);
}

// ---- Menu commands -------------------------------------------------------------------

void frmConsole::mnuNewSMS_Click()
{
    trapped("Error occured while loading New SMS composer. Sub: mnuNewSMS_Click", [this] {
        ConsoleWindows::showModal(QStringLiteral("frmNewSms"), {{"SendTo", QString()}}, *this, this);
    });
}

void frmConsole::mnuReport_Click()
{
    try {
        if (ReportInstance::raiseRunning(programFolder()))
            return;
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/QOVAMessageReport");
        if (!m_launchReport(program))
            Service::LogErrorDetails(QStringLiteral("Error occured while showing report. Sub: mnuReport_Click"), false,
                                     ErrorRecord{53, QStringLiteral("File not found: ") + program, 0,
                                                 QStringLiteral("frmConsole")});
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while showing report. Sub: mnuReport_Click"), false);
    }
}

void frmConsole::showForm(const QString &formName)
{
    trapped("Error while activating button menu items. Sub : tlbButtonMenu_ButtonClick",
            [&] { ConsoleWindows::showModal(formName, {}, *this, this); });
}

void frmConsole::mnuViewLogs_Click()
{
    trapped("Error while activating button menu items. Sub : tlbButtonMenu_ButtonClick", [this] {
        ConsoleWindows::runModal(std::make_unique<frmViewLog>(this));
    });
}

void frmConsole::mnuShutdown_Click()
{
    // The shut-down unloads this window: it runs once the menu's click has
    // been handled, not inside it.
    QTimer::singleShot(0, qApp, [] {
        trapped("Error while activating button menu items. Sub : tlbButtonMenu_ButtonClick", [] {
            WaitCursor cursor;
            RunningComponents::instance().ShutdownServer();
        });
    });
}

void frmConsole::mnuHelpContents_Click()
{
    try {
        Service::ShowServerMessage(QStringLiteral("ORVANTE Notification Server help is currently not available."),
                                   MessageSink::Exclamation);
    } catch (...) {
        const ErrorRecord error = Service::currentError();
        try {
            Service::ShowServerMessage(
                QStringLiteral("An error has occured while displaying Help. For detail view log."), MessageSink::Critical);
        } catch (...) {
        }
        Service::LogErrorDetails(QStringLiteral("Error while displaying Help."), false, error);
    }
}

void frmConsole::mnuAbout_Click()
{
    trapped("Error while activating button menu items. Sub : tlbButtonMenu_ButtonClick", [this] {
        ConsoleWindows::runModal(std::make_unique<frmAbout>(this));
    });
}
