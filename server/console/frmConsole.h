#pragma once

#include "server/console/ConsoleSurface.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ConsoleGrid;
class ConsoleList;
class NavigationTree;
class RecordCommands;
class frmContextMenu;
class QAction;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The console main window, loaded hidden by the start sequence and shown
// after a login: the navigation tree on the left, the item list or grid on
// the right, the menu buttons and the record tool bar above. Closing it from
// its own window hides it; hiding or unloading it ends the console login,
// minimising it does not.
class frmConsole : public QMainWindow, public ConsoleSurface
{
    Q_OBJECT

public:
    static constexpr auto Caption = "ORVANTE Notification Server Management Console";

    // Starts the report program; false when it could not be started.
    using Launcher = std::function<bool(const QString &program)>;

    explicit frmConsole(QWidget *parent = nullptr);
    ~frmConsole() override;

    // Closes the window for good (the shut-down's unload).
    void unload();

    // ConsoleRefresh
    void Load_Treeview() override;
    void Load_ListView(const QString &nodeType, const QString &nodeId) override;
    void ProcessNodeClick(const QString &nodeKey) override;
    void selectNode(const QString &nodeKey) override;

    // ConsoleSurface
    std::optional<QString> treeSelectedKey() const override;
    QString treeSelectedText() const override;
    std::optional<QString> listSelectedKey() const override;
    QString listSelectedText() const override;
    bool removeListItem(const QString &key) override;
    bool removeTreeNode(const QString &key) override;
    void setToolbarButtonEnabled(const QString &buttonKey, bool enabled) override;
    void RefreshConsole() override;

    // The tree's expanded flag of a top node type: "E" or "C".
    QString expandedFlag(const QString &type) const { return m_expanded.value(type); }
    void setReportLauncher(Launcher launcher) { m_launchReport = std::move(launcher); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLayout();
    void buildButtonMenu();
    void buildRecordToolbar();
    void buildMenus();

    void SetToolbarOptions(const QString &nodeKey = QString());
    void tlbButtonMenu_ButtonClick(const QString &key);
    void tlbMain_ButtonClick(const QString &key);
    void startOrStop(bool start);
    void firstActivation();
    // Fills the available area when the window system did not maximize the
    // window at its first show.
    void placeAtFirstShow();
    bool keyPreview(int key, Qt::KeyboardModifiers modifiers);
    void tvwUser_MouseUp(Qt::MouseButton button);
    void noteExpanded(QTreeWidgetItem *item, bool expanded);
    // At the pointer, or (from the Action button) at a point of this window.
    void showContextMenu(std::optional<QPoint> at);

    // Menu commands.
    void mnuNewSMS_Click();
    void mnuReport_Click();
    void showForm(const QString &formName);
    void mnuViewLogs_Click();
    void mnuShutdown_Click();
    void mnuHelpContents_Click();
    void mnuAbout_Click();

    frmContextMenu &contextMenu();
    QTreeWidgetItem *treeNode(const QString &key) const; // throws when absent
    QTreeWidgetItem *listItem(const QString &key) const; // null when absent
    void selectListItem(QTreeWidgetItem *item);
    void forgetNodes(QTreeWidgetItem *item);
    static qint16 processorStatus();

    QWidget *clbMain = nullptr;
    QToolBar *tlbButtonMenu = nullptr;
    QToolBar *tlbMain = nullptr;
    QHash<QString, QToolButton *> m_menuButtons;
    QHash<QString, QAction *> m_buttons;
    QSplitter *picSlider = nullptr;
    NavigationTree *tvwUser = nullptr;
    QStackedWidget *m_pane = nullptr;
    QTreeWidget *lvwGeneral = nullptr;
    QTableView *vsfGeneral = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QProgressBar *pgrLoad = nullptr;
    QMenu *mnuServer = nullptr;
    QMenu *mnuHelp = nullptr;

    QHash<QString, QTreeWidgetItem *> m_nodes;
    QHash<QString, QString> m_expanded;
    bool m_activatedOnce = false;
    bool m_placed = false;            // the first show's placement done
    bool m_activationPending = false; // activated before it was placed
    bool m_nodeClicked = false;
    bool m_reloadMark = false;
    // Set by a click on a list item or a grid row; the next mouse-up decides
    // on the context menu.
    bool m_itemClicked = false;
    bool m_unloading = false;
    Launcher m_launchReport;

    std::unique_ptr<RecordCommands> m_commands;
    ConsoleList *m_list = nullptr;
    ConsoleGrid *m_grid = nullptr;
    frmContextMenu *m_contextMenu = nullptr; // made on first use
};
