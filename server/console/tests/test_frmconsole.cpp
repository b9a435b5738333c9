#include "server/runtime/tests/RuntimeFixture.h"

#include "common/ProgramFolder.h"
#include "common/ReportInstance.h"
#include "platform/com/ComRegistry.h"
#include "server/console/ConsoleGrid.h"
#include "server/console/ConsoleList.h"
#include "server/console/ConsolePlacement.h"
#include "server/console/ConsoleWindows.h"
#include "server/console/clsData.h"
#include "server/console/frmConsole.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/ServerRequests.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QScreen>
#include <QSemaphore>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <functional>
#include <memory>
#include <utility>

// A form of another window library as the console reaches it: it records
// its SendTo and how often it ran, and closes at once.
class FakeForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString SendTo MEMBER sendTo)

public:
    static inline int runs = 0;
    static inline QString lastSendTo;
    static inline QString lastName;

    explicit FakeForm(QString name) : m_name(std::move(name)) {}
    int exec() override
    {
        ++runs;
        lastSendTo = sendTo;
        lastName = m_name;
        return QDialog::Rejected;
    }

    QString sendTo = QStringLiteral("<unset>");

private:
    QString m_name;
};

class ConsoleWindowTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        QOVA_REQUIRE_TEST_DB();
        m_db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        RuntimeState &s = RuntimeState::instance();
        s.ServerDBString = m_db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        auto data = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
        ASSERT_TRUE(data->isOpen()) << data->openError().toStdString();
        s.BaseData = data;
        // The stand-by window's work without the window.
        ServerRequests::setRunner([](const QString &action, const QString &kind, const QString &id, const QString &) {
            RunningComponents::instance().RunRequest(action, kind, id);
        });
        seed();
        FakeForm::runs = 0;
        FakeForm::lastSendTo.clear();
        FakeForm::lastName.clear();
    }

    void TearDown() override
    {
        for (const char *form : {"frmNewSms", "frmReport", "frmPurgeDeleted", "frmUser", "frmAccount"})
            ConsoleWindows::unregisterWindow(QString::fromLatin1(form));
        RuntimeFixture::TearDown();
        m_db.reset();
    }

    void seed()
    {
        m_db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, `TYPE`, STATE, DELETED, STARTMODE, BIND_MODE, "
                                  "NO_OF_TRY, DATAPOLL_INTERVAL) VALUES "
                                  "(1, 'Harbour SMSC', 'S', 0, 0, 'M', 'Transceiver', 3, 10), "
                                  "(2, 'Office Modem', 'P', 1, 0, 'A', 'Transmitter', 2, 30), "
                                  "(3, 'Retired Link', 'S', 0, 1, 'M', 'Transceiver', 3, 10)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DELETED) VALUES "
                                  "(1, 'SYSTEM', 'System', 1, 0), (2, 'operator', 'Duty Operator', 0, 0), "
                                  "(3, 'former', 'Former Operator', 0, 1)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, `TYPE`, PROGID) VALUES "
                                  "(1, 'Remote Command', 'I', 'Demo.CDemo')"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (ID, `TYPE`, NAME) VALUES (1, 'S', 'Customers')"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPS (ID, NAME, FOLDER_ID) VALUES "
                                  "(1, 'Night Shift', 1), (2, 'Everyone', 0)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY, ACTIVE) VALUES (1, 'Forward All', 1, 1)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_TEMPLATEFOLDERS (ID, NAME, PARENTFOLDERID) VALUES (1, 'Greetings', 0)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, `TYPE`, AUTOSTART, OUT_ACCOUNT_ID) VALUES "
                                  "(1, 'Invoice Feed', 1, 0, 1), (2, 'Orphan Feed', 1, 0, 99)"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, LNAME, COUNTRYCODE, MOBILENO) VALUES "
                                  "(1, 0, 'Ann', 'Lee', '49', '1511234'), (2, 1, 'Bo', 'Ng', '49', '1515678')"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID) VALUES (1, '2')"));
        m_db->exec(QStringLiteral("INSERT INTO SMS_TEMPLATES (ID, NAME, MSG_TEXT, FOLDER_ID) VALUES "
                                  "(1, 'Welcome', 'Hello and welcome', 1)"));
        m_db->exec(QStringLiteral("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME, STATE) VALUES "
                                  "(1, 3, 'Remind Overdue', 'A')"));
    }

    // The console shown and past its first activation.
    std::unique_ptr<frmConsole> shownConsole()
    {
        auto console = std::make_unique<frmConsole>();
        console->show();
        // Laid out at its shown size before anything is clicked.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        QCoreApplication::processEvents();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(console.get(), &activate);
        return console;
    }

    static QTreeWidget *tree(frmConsole &c) { return c.findChild<QTreeWidget *>(QStringLiteral("tvwUser")); }
    static QTreeWidget *list(frmConsole &c) { return c.findChild<QTreeWidget *>(QStringLiteral("lvwGeneral")); }

    static QTreeWidgetItem *node(frmConsole &c, const QString &key)
    {
        QTreeWidgetItemIterator it(tree(c));
        for (; *it; ++it) {
            if ((*it)->data(0, ConsoleList::KeyRole).toString() == key)
                return *it;
        }
        return nullptr;
    }

    static QStringList treeKeys(frmConsole &c)
    {
        QStringList keys;
        for (QTreeWidgetItemIterator it(tree(c)); *it; ++it)
            keys << (*it)->data(0, ConsoleList::KeyRole).toString();
        return keys;
    }

    // A press and release of the button on the node, as the operator clicks.
    static void click(frmConsole &c, const QString &key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTreeWidgetItem *item = node(c, key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree(c)->scrollToItem(item);
        const QPoint at = tree(c)->visualItemRect(item).center();
        QTest::mouseClick(tree(c)->viewport(), button, Qt::NoModifier, at);
    }

    static QStringList listKeys(frmConsole &c)
    {
        QStringList keys;
        for (int i = 0; i < list(c)->topLevelItemCount(); ++i)
            keys << ConsoleList::itemKey(*list(c)->topLevelItem(i));
        return keys;
    }

    // A click on the list row of the record, as the operator makes it.
    static void clickRow(frmConsole &c, const QString &key)
    {
        QTreeWidgetItem *row = nullptr;
        for (int i = 0; i < list(c)->topLevelItemCount(); ++i) {
            if (ConsoleList::itemKey(*list(c)->topLevelItem(i)) == key)
                row = list(c)->topLevelItem(i);
        }
        ASSERT_NE(row, nullptr) << key.toStdString();
        QTest::mouseClick(list(c)->viewport(), Qt::LeftButton, Qt::NoModifier, list(c)->visualItemRect(row).center());
    }

    // The popup that opens during `open`, closed again at once: its object
    // name and where it opened; empty when none opened.
    static std::pair<QString, QPoint> popupDuring(const std::function<void()> &open)
    {
        std::pair<QString, QPoint> seen;
        QTimer::singleShot(0, [&seen] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                seen = {popup->objectName(), popup->pos()};
                popup->close();
            }
        });
        open();
        QCoreApplication::processEvents();
        return seen;
    }

    // Record buttons as "key:shown/enabled" for the shown ones.
    static QStringList toolbar(frmConsole &c)
    {
        QStringList out;
        for (QAction *a : c.findChild<QToolBar *>(QStringLiteral("tlbMain"))->actions()) {
            if (a->isVisible())
                out << a->objectName() + (a->isSeparator() ? QString() : a->isEnabled() ? QStringLiteral("+")
                                                                                         : QStringLiteral("-"));
        }
        return out;
    }

    // A press of a shown and enabled record button.
    static void press(frmConsole &c, const char *button)
    {
        QAction *a = c.findChild<QToolBar *>(QStringLiteral("tlbMain"))->findChild<QAction *>(QString::fromLatin1(button));
        ASSERT_NE(a, nullptr) << button;
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << button;
        a->trigger();
    }

    static void trigger(frmConsole &c, const char *item)
    {
        QAction *a = c.findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }

    static void registerForm(const char *name)
    {
        const QString form = QString::fromLatin1(name);
        ConsoleWindows::registerWindow(form, [form](ConsoleRefresh &) { return std::make_unique<FakeForm>(form); });
    }

    bool logHasError(const QString &text) const { return logText().contains(text); }

    std::unique_ptr<TestDatabase> m_db;
};

// The window system as one without a window manager: the geometry it would
// report for the maximize never reaches the window, so the window stays at
// its restored size until after its first exposure.
class MaximizeRefused : public QObject
{
public:
    int dropped = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_exposed)
            return false;
        if (event->type() == QEvent::Expose) {
            m_exposed = true;
            return false;
        }
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            ++dropped;
            return true;
        }
        return false;
    }

private:
    bool m_exposed = false;
};

TEST_F(ConsoleWindowTest, TheFirstShowFillsTheScreenAndUnmaximizedItKeepsThreeQuartersOfIt)
{
    frmConsole console;
    const QRect available = console.screen()->availableGeometry();
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    QCoreApplication::processEvents();
    EXPECT_TRUE(console.isMaximized());
    EXPECT_EQ(console.frameGeometry(), available);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&console, &activate);
    EXPECT_FALSE(saveScreenshot(console, QStringLiteral("frmConsole-first-show")).isEmpty());
    // The first list took its column widths from the list's shown width,
    // although the window system activated the window before it had its size.
    int columns = 0;
    for (int i = 0; i < list(console)->columnCount(); ++i)
        columns += list(console)->columnWidth(i);
    EXPECT_GE(columns, list(console)->viewport()->width() * 9 / 10);

    console.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(console.geometry(), ConsolePlacement::restored(available));
}

TEST_F(ConsoleWindowTest, WhenTheWindowSystemDoesNotMaximizeTheFirstShowStillFillsTheScreen)
{
    frmConsole console;
    const QRect available = console.screen()->availableGeometry();
    MaximizeRefused refused;
    console.windowHandle()->installEventFilter(&refused);
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    QCoreApplication::processEvents();
    EXPECT_GT(refused.dropped, 0);
    EXPECT_EQ(console.frameGeometry(), available);
    EXPECT_EQ(console.centralWidget()->mapTo(&console, QPoint(console.centralWidget()->width(), 0)).x(),
              console.width()); // the panes reach the right edge
    // Hidden by its close box and shown again, it keeps the area.
    RuntimeState::instance().LoggedIn = true;
    console.close();
    console.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(console.frameGeometry(), available);
}

TEST_F(ConsoleWindowTest, LoadBuildsTheTreeCollapsedWithOnlyRefreshAndNew)
{
    frmConsole console;
    EXPECT_EQ(treeKeys(console),
              (QStringList{"AC",  "AC1", "AC2", "RE",  "RM2", "RE3", "RT1", "RM3", "RE4",        "RM1",
                           "RE2", "RE1", "SV",  "SV1", "US",  "US1", "US2", "CN",  "FO1",        "GR1",
                           "GR2", "RU",  "RU1", "TM",  "TM1", "JB",  "JB1", "RC",  "RCAGENT",    "RCCUSTOMER",
                           "RCVENDOR", "MP"}));
    EXPECT_EQ(node(console, QStringLiteral("AC1"))->text(0), QStringLiteral("Harbour SMSC"));
    EXPECT_EQ(node(console, QStringLiteral("RM1"))->text(0), QStringLiteral("POS"));
    EXPECT_EQ(node(console, QStringLiteral("RE"))->text(0), QStringLiteral("ORVANTE Events"));
    for (int i = 0; i < tree(console)->topLevelItemCount(); ++i)
        EXPECT_FALSE(tree(console)->topLevelItem(i)->isExpanded());
    EXPECT_EQ(console.expandedFlag(QStringLiteral("AC")), QStringLiteral("C"));
    EXPECT_EQ(toolbar(console), (QStringList{"refresh+", "sep1", "add+", "sep2"}));
    EXPECT_FALSE(logText().contains(QStringLiteral("ERROR"))) << logText().toStdString();
}

TEST_F(ConsoleWindowTest, TheSplitterKeepsBothPanesAt1000TwipsAndThePaneAtTheRightEdge)
{
    auto console = shownConsole();
    auto *splitter = console->findChild<QSplitter *>(QStringLiteral("picSlider"));
    auto *pane = console->findChild<QWidget *>(QStringLiteral("paneGeneral"));
    EXPECT_FALSE(splitter->opaqueResize());
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    for (const QList<int> &wanted : {QList<int>{0, total}, QList<int>{total, 0}}) {
        splitter->setSizes(wanted);
        EXPECT_GE(splitter->sizes().value(0), 67);
        EXPECT_GE(splitter->sizes().value(1), 67);
        EXPECT_EQ(pane->mapTo(console.get(), QPoint(pane->width(), 0)).x(),
                  console->centralWidget()->mapTo(console.get(), QPoint(console->centralWidget()->width(), 0)).x());
    }
}

TEST_F(ConsoleWindowTest, FirstActivationExpandsAllAndClicksConnections)
{
    auto console = shownConsole();
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeType, QStringLiteral("AC"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QString());
    EXPECT_TRUE(node(*console, QStringLiteral("RM1"))->isExpanded());
    for (const char *type : {"AC", "RE", "SV", "US", "CN", "RU", "TM", "JB", "RC"})
        EXPECT_EQ(console->expandedFlag(QString::fromLatin1(type)), QStringLiteral("E")) << type;

    // Collapsing an event marks the events branch collapsed for the next
    // rebuild; collapsing a folder changes no flag.
    node(*console, QStringLiteral("FO1"))->setExpanded(false);
    node(*console, QStringLiteral("RE3"))->setExpanded(false);
    EXPECT_EQ(console->expandedFlag(QStringLiteral("CN")), QStringLiteral("E"));
    EXPECT_EQ(console->expandedFlag(QStringLiteral("RE")), QStringLiteral("C"));
    console->Load_Treeview();
    EXPECT_FALSE(node(*console, QStringLiteral("RE"))->isExpanded());
    EXPECT_TRUE(node(*console, QStringLiteral("JB"))->isExpanded());
    EXPECT_FALSE(node(*console, QStringLiteral("FO1"))->isExpanded()); // below the top: collapsed after a rebuild
}

TEST_F(ConsoleWindowTest, NodeClickSetsTheSelectionAndTheToolbar)
{
    auto console = shownConsole();
    RuntimeState &s = RuntimeState::instance();

    click(*console, QStringLiteral("SV1"));
    EXPECT_EQ(s.CurrentNodeType, QStringLiteral("SV"));
    EXPECT_EQ(s.CurrentNodeID, QStringLiteral("1"));
    EXPECT_EQ(s.CurrentNodeTag, QStringLiteral("I"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2"}));

    // Office Modem is running (STATE 1), Harbour SMSC is not.
    click(*console, QStringLiteral("AC2"));
    EXPECT_EQ(s.CurrentNodeTag, QString());
    EXPECT_EQ(toolbar(*console),
              (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2", "start-", "stop+"}));
    click(*console, QStringLiteral("AC1"));
    EXPECT_EQ(toolbar(*console),
              (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2", "start+", "stop-"}));

    // The list holds every connection and the node's row is selected.
    EXPECT_EQ(listKeys(*console), (QStringList{"AC1", "AC2"}));
    EXPECT_EQ(console->listSelectedKey().value_or(QString()), QStringLiteral("AC1"));

    click(*console, QStringLiteral("RE3"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "add+", "sep2"}));
    EXPECT_EQ(listKeys(*console), QStringList{"RT1"});
    click(*console, QStringLiteral("RT1"));
    EXPECT_EQ(console->listSelectedKey().value_or(QString()), QStringLiteral("RT1"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2"}));
    for (const char *quiet : {"FO1", "GR2", "TM1", "RM1", "RCAGENT", "CN"}) {
        click(*console, QString::fromLatin1(quiet));
        EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1"})) << quiet;
        EXPECT_EQ(s.CurrentNodeType, QString::fromLatin1(quiet).left(2));
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("ERROR"))) << logText().toStdString();

    // The message processor by its Status: never started 0, then running.
    click(*console, QStringLiteral("MP"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "start+", "stop-"}));
    RunningComponents::startManager(*RunningComponents::instance().MessageProcessor());
    click(*console, QStringLiteral("US"));
    click(*console, QStringLiteral("MP"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "start-", "stop+"}));
}

TEST_F(ConsoleWindowTest, AKeyThatMovesInTheTreeActsAsAClickOnTheNodeReached)
{
    auto console = shownConsole();
    RuntimeState &s = RuntimeState::instance();
    const QStringList top{"refresh+", "sep1", "add+", "sep2"};
    const QStringList record{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2"};
    struct Step {
        const char *keys; // one key, or text typed ahead
        int key;
        const char *node; // the node current afterwards, and the selection
        QStringList toolbar;
        QStringList rows; // the list's rows, when the step shows them
        const char *selectedRow;
    };
    const Step steps[] = {
        {nullptr, Qt::Key_Down, "AC1", record + QStringList{"start+", "stop-"}, {"AC1", "AC2"}, "AC1"},
        {nullptr, Qt::Key_Down, "AC2", record + QStringList{"start-", "stop+"}, {"AC1", "AC2"}, "AC2"},
        {nullptr, Qt::Key_Down, "RE", {"refresh+", "sep1"}, {}, nullptr},
        {nullptr, Qt::Key_End, "MP", {"refresh+", "sep1", "start+", "stop-"}, {"MP"}, nullptr},
        {nullptr, Qt::Key_Home, "AC", top, {"AC1", "AC2"}, nullptr},
        {"Us", 0, "US", top, {"US2", "US1"}, nullptr},
        {nullptr, Qt::Key_Up, "SV1", record, {"SV1"}, "SV1"},
        {nullptr, Qt::Key_Up, "SV", top, {"SV1"}, nullptr},
        {nullptr, Qt::Key_PageDown, nullptr, {}, {}, nullptr}, // wherever it lands, as a click there
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.keys ? step.keys : QTest::toString(Qt::Key(step.key)));
        if (step.keys)
            QTest::keyClicks(tree(*console), QString::fromLatin1(step.keys));
        else
            QTest::keyClick(tree(*console), Qt::Key(step.key));
        const QString reached = console->treeSelectedKey().value_or(QString());
        if (step.node)
            EXPECT_EQ(reached, QString::fromLatin1(step.node));
        EXPECT_EQ(s.CurrentNodeType + s.CurrentNodeID, reached);
        if (!step.node)
            continue;
        EXPECT_EQ(toolbar(*console), step.toolbar);
        if (!step.rows.isEmpty())
            EXPECT_EQ(listKeys(*console), step.rows);
        if (step.selectedRow)
            EXPECT_EQ(console->listSelectedKey().value_or(QString()), QString::fromLatin1(step.selectedRow));
    }

    // A key that does not move the node clicks nothing.
    QTest::keyClick(tree(*console), Qt::Key_Home);
    ASSERT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC"));
    s.CurrentNodeType = QStringLiteral("US");
    QTest::keyClick(tree(*console), Qt::Key_Home);
    QTest::keyClick(tree(*console), Qt::Key_Up);
    EXPECT_EQ(s.CurrentNodeType, QStringLiteral("US"));
    EXPECT_FALSE(logText().contains(QStringLiteral("ERROR"))) << logText().toStdString();
}

TEST_F(ConsoleWindowTest, AddressBookAndTemplateNodesShowTheGrid)
{
    auto console = shownConsole();
    auto *pane = console->findChild<QStackedWidget *>(QStringLiteral("paneGeneral"));
    auto *grid = console->findChild<ConsoleGrid *>();
    ASSERT_NE(grid, nullptr);
    auto names = [&] {
        grid->waitForListing();
        QStringList out;
        const int column = grid->model().columnOf(QStringLiteral("NAME"));
        for (int row = 0; row < grid->model().rowCount(); ++row)
            out << grid->model().index(row, column).data().toString();
        return out;
    };

    click(*console, QStringLiteral("CN"));
    EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("vsfGeneral"));
    EXPECT_EQ(names(), (QStringList{"Ann  Lee", "Everyone"}));
    click(*console, QStringLiteral("GR1"));
    EXPECT_EQ(names(), QStringList{"Bo  Ng"});
    click(*console, QStringLiteral("TM1"));
    EXPECT_EQ(names(), QStringList{"Welcome"});
    EXPECT_EQ(grid->listing(), ConsoleGrid::Listing::Templates);

    click(*console, QStringLiteral("US"));
    EXPECT_EQ(pane->currentWidget()->objectName(), QStringLiteral("lvwGeneral"));
    EXPECT_EQ(grid->model().rowCount(), 0);
    EXPECT_FALSE(logText().contains(QStringLiteral("ERROR"))) << logText().toStdString();
}

TEST_F(ConsoleWindowTest, AProcessorThatCannotBeMadeCountsAsNotRunning)
{
    auto console = shownConsole();
    ComRegistry::unregisterClass(QString::fromLatin1(RunningComponents::ProcessorProgID));
    RuntimeComponentsReset();
    click(*console, QStringLiteral("MP"));
    EXPECT_EQ(toolbar(*console), (QStringList{"refresh+", "sep1", "start+", "stop-"}));
}

TEST_F(ConsoleWindowTest, RefreshRestoresTheNodeTheRowAndTheToolbar)
{
    auto console = shownConsole();
    // A row click selects the record's node as well.
    clickRow(*console, QStringLiteral("AC2"));
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC2"));
    console->RefreshConsole();
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC2"));
    EXPECT_EQ(console->listSelectedKey().value_or(QString()), QStringLiteral("AC2"));
    EXPECT_EQ(toolbar(*console),
              (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2", "start-", "stop+"}));

    // A plain click on Connections coming from another kind: the first row,
    // selected by the list's load, is the row selected again, and the tool
    // bar follows it.
    click(*console, QStringLiteral("US"));
    click(*console, QStringLiteral("AC"));
    console->RefreshConsole();
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC"));
    EXPECT_EQ(console->listSelectedKey().value_or(QString()), QStringLiteral("AC1"));
    EXPECT_EQ(toolbar(*console),
              (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2", "start+", "stop-"}));

    click(*console, QStringLiteral("AC2"));
    m_db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, `TYPE`) VALUES (4, 'Late Link', 'S')"));
    m_db->exec(QStringLiteral("UPDATE SMS_ACCOUNT SET STATE = 0 WHERE ID = 2"));

    console->RefreshConsole();
    EXPECT_TRUE(node(*console, QStringLiteral("AC4")));
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC2"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeType, QStringLiteral("AC"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QStringLiteral("2"));
    // The tool bar follows the new state of the connection.
    EXPECT_EQ(toolbar(*console),
              (QStringList{"refresh+", "sep1", "add+", "edit+", "delete+", "sep2", "start+", "stop-"}));

    // F5 alone refreshes; with Shift it does nothing.
    m_db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME) VALUES (5, 'night')"));
    QTest::keyClick(tree(*console), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_FALSE(node(*console, QStringLiteral("US5")));
    QTest::keyClick(tree(*console), Qt::Key_F5);
    EXPECT_TRUE(node(*console, QStringLiteral("US5")));

    // A remembered node that is gone ends the refresh without a selection.
    click(*console, QStringLiteral("US5"));
    m_db->exec(QStringLiteral("UPDATE SMS_USERS SET DELETED = 1 WHERE ID = 5"));
    console->RefreshConsole();
    EXPECT_FALSE(node(*console, QStringLiteral("US5")));
    EXPECT_FALSE(console->treeSelectedKey().has_value());
    EXPECT_TRUE(logHasError(QStringLiteral("Error occured while refreshing Server Console data. Sub: RefreshConsole")));

    // With nothing selected the refresh selects Connections.
    console->RefreshConsole();
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("AC"));
}

TEST_F(ConsoleWindowTest, AFailedFetchLeavesTheTreeAndABrokenConnectionIsLogged)
{
    auto console = shownConsole();
    const QStringList before = treeKeys(*console);
    std::static_pointer_cast<clsData>(RuntimeState::instance().BaseData)->close();
    console->Load_Treeview();
    EXPECT_EQ(treeKeys(*console), before);
    EXPECT_TRUE(logHasError(QStringLiteral("Error occured while loading TreeView. Sub: Load_TreeView")));
}

TEST_F(ConsoleWindowTest, StartAndStopSetTheButtonsAndReportFailures)
{
    auto console = shownConsole();
    clickRow(*console, QStringLiteral("AC1"));

    StandInJournal::instance().startResults.insert(1, 0);
    press(*console, "start");
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("The selected Connection could not be started."));
    EXPECT_EQ(m_sink->lastCall().style, 16);
    EXPECT_EQ(toolbar(*console).filter(QStringLiteral("st")), (QStringList{"start+", "stop-"}));
    EXPECT_EQ(listKeys(*console), (QStringList{"AC1", "AC2"})); // reloaded

    StandInJournal::instance().startResults.insert(1, 1);
    clickRow(*console, QStringLiteral("AC1"));
    press(*console, "start");
    EXPECT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(toolbar(*console).filter(QStringLiteral("st")), (QStringList{"start-", "stop+"}));
    EXPECT_EQ(StandInJournal::instance().entries().filter(QStringLiteral("StartSMPP 1")).size(), 2);

    // A result left by an earlier request does not answer for one the
    // requests refuse (a row without an id).
    RuntimeState::instance().RequestResult = 1;
    auto *item = new QTreeWidgetItem(list(*console), QStringList{QStringLiteral("Jobs")});
    item->setData(0, ConsoleList::KeyRole, QStringLiteral("JB"));
    list(*console)->setCurrentItem(item);
    press(*console, "stop");
    ASSERT_EQ(m_sink->callCount(), 2);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("The selected Job could not be stopped."));
    EXPECT_EQ(toolbar(*console).filter(QStringLiteral("st")), (QStringList{"start-", "stop+"}));
}

TEST_F(ConsoleWindowTest, RecordButtonsOpenTheEditorsAndDeleteReturnsToTheTopNode)
{
    auto console = shownConsole();
    registerForm("frmUser");
    click(*console, QStringLiteral("US"));
    press(*console, "add"); // on the tree's node
    EXPECT_EQ(FakeForm::lastName, QStringLiteral("frmUser"));
    clickRow(*console, QStringLiteral("US2"));
    press(*console, "edit"); // on the list's row
    EXPECT_EQ(FakeForm::runs, 2);

    press(*console, "delete"); // the question answered Yes
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT DELETED FROM SMS_USERS WHERE ID = 2")).toInt(), 1);
    EXPECT_FALSE(node(*console, QStringLiteral("US2")));
    EXPECT_EQ(console->treeSelectedKey().value_or(QString()), QStringLiteral("US"));
    EXPECT_FALSE(listKeys(*console).contains(QStringLiteral("US2")));
}

TEST_F(ConsoleWindowTest, ContextMenuOnANodeTheActionButtonAndNotOnEmptySpace)
{
    auto console = shownConsole();
    EXPECT_EQ(popupDuring([&] { click(*console, QStringLiteral("US2"), Qt::RightButton); }).first,
              QStringLiteral("mnuContext"));
    // Below the last node: no node pressed, no menu.
    const QPoint empty(10, tree(*console)->viewport()->height() - 3);
    EXPECT_EQ(popupDuring([&] { QTest::mouseClick(tree(*console)->viewport(), Qt::RightButton, {}, empty); }).first,
              QString());

    // The Action button and Alt+A open it under the button, with the
    // console maximized and moved off the screen's origin.
    auto *action = console->findChild<QToolButton *>(QStringLiteral("action"));
    for (const QRect &placed : {QRect(), QRect(140, 90, 560, 400)}) {
        SCOPED_TRACE(placed.isNull() ? "maximized" : "moved");
        if (!placed.isNull()) {
            console->setWindowState(Qt::WindowNoState);
            console->setGeometry(placed);
            QCoreApplication::processEvents();
            ASSERT_EQ(console->geometry(), placed);
        }
        const QPoint under = action->mapToGlobal(QPoint(0, action->height()));
        const auto [name, at] = popupDuring([&] { action->click(); });
        EXPECT_EQ(name, QStringLiteral("mnuContext"));
        EXPECT_EQ(at, under);
        const auto [byKey, atByKey] =
            popupDuring([&] { QTest::keyClick(tree(*console), Qt::Key_A, Qt::AltModifier); });
        EXPECT_EQ(byKey, QStringLiteral("mnuContext"));
        EXPECT_EQ(atByKey, under);
    }

    // A node whose row the list does not hold (added since the list was
    // read): the click fails, is logged, and no menu follows.
    click(*console, QStringLiteral("US"));
    m_db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME) VALUES (5, 'night')"));
    console->Load_Treeview();
    EXPECT_EQ(popupDuring([&] { click(*console, QStringLiteral("US5"), Qt::RightButton); }).first, QString());
    EXPECT_TRUE(logHasError(QStringLiteral("Error occured when treeview node clicked. Sub: tvwUser_NodeClick")));
}

TEST_F(ConsoleWindowTest, StartWithoutAListRowDoesNothing)
{
    auto console = shownConsole();
    registerForm("frmAccount");
    click(*console, QStringLiteral("AC1"));
    list(*console)->clear();
    press(*console, "start");
    press(*console, "edit");
    press(*console, "delete");
    EXPECT_EQ(FakeForm::runs, 0);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(StandInJournal::instance().entries().isEmpty());
}

TEST_F(ConsoleWindowTest, MenusInOrderAndTheirForms)
{
    auto console = shownConsole();
    auto captions = [](QMenu *menu) {
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(captions(console->findChild<QMenu *>(QStringLiteral("mnuServer"))),
              (QStringList{"&Send SMS", "-", "&Report   ", "-", "&Clean", "-", "View &Logs", "-", "Shutdown and &Exit"}));
    EXPECT_EQ(captions(console->findChild<QMenu *>(QStringLiteral("mnuClean"))),
              (QStringList{"&Old Messages", "&User Logins", "&Deleted Data"}));
    EXPECT_EQ(captions(console->findChild<QMenu *>(QStringLiteral("mnuHelp"))),
              (QStringList{"Help &Contents", "&About ORVANTE Notification Server"}));
    QStringList buttons;
    for (const char *key : {"server", "action", "help"})
        buttons << console->findChild<QToolButton *>(QString::fromLatin1(key))->text();
    EXPECT_EQ(buttons, (QStringList{"&Server ", "&Action ", "&Help   "}));
    QStringList tips;
    for (QAction *a : console->findChild<QToolBar *>(QStringLiteral("tlbMain"))->actions())
        tips << a->objectName() + u'=' + a->toolTip() + u'/' + a->statusTip();
    EXPECT_EQ(tips, (QStringList{"refresh=Refresh/Refreshes the treeview", "sep1=/", "add=New/Adds a new record",
                                 "edit=Edit/Edits an entry", "delete=Delete/Deletes an entry", "sep2=/",
                                 "start=Start/Starts a service or account", "stop=Stop/Stop a service or account"}));

    // Not registered yet: logged, nothing opens.
    trigger(*console, "mnuNewSMS");
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Window frmNewSms is not available.")));
    EXPECT_EQ(FakeForm::runs, 0);

    const struct {
        const char *item;
        const char *form;
    } forms[] = {{"mnuNewSMS", "frmNewSms"}, {"mnuOldMessages", "frmReport"}, {"mnuDeletedData", "frmPurgeDeleted"}};
    for (const auto &f : forms) {
        registerForm(f.form);
        trigger(*console, f.item);
        EXPECT_EQ(FakeForm::lastName, QString::fromLatin1(f.form));
        if (FakeForm::lastName == QLatin1String("frmNewSms")) {
            EXPECT_EQ(FakeForm::lastSendTo, QString()); // set by the console, not the form's own "<unset>"
        }
    }
    EXPECT_EQ(FakeForm::runs, 3);

    trigger(*console, "mnuUserLogins"); // does nothing
    EXPECT_EQ(FakeForm::runs, 3);
    EXPECT_EQ(m_sink->callCount(), 0);

    QString modal;
    QTimer::singleShot(0, [&modal] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            modal = QString::fromLatin1(w->metaObject()->className());
            w->close();
        }
    });
    trigger(*console, "mnuViewLogs");
    EXPECT_EQ(modal, QStringLiteral("frmViewLog"));

    trigger(*console, "mnuHelpContents");
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("ORVANTE Notification Server help is currently not available."));
    EXPECT_EQ(m_sink->lastCall().style, 48);
}

TEST_F(ConsoleWindowTest, ReportRaisesARunningCopyElseStartsOneAndShutdownAsksNothing)
{
    auto console = shownConsole();
    QString started;
    console->setReportLauncher([&](const QString &program) {
        started = program;
        return false;
    });

    {
        // A running report program, answering on a thread of its own while
        // the console waits for it.
        QByteArray asked;
        QSemaphore listening;
        std::unique_ptr<QThread> running(QThread::create([&] {
            QLocalServer server;
            const bool ok = server.listen(ReportInstance::serverName(programFolder()));
            listening.release();
            if (!ok || !server.waitForNewConnection(10000))
                return;
            QLocalSocket *socket = server.nextPendingConnection();
            while (!socket->canReadLine() && socket->waitForReadyRead(5000)) {
            }
            asked = socket->readLine();
            socket->write("ok\n");
            socket->waitForBytesWritten(5000);
            socket->waitForDisconnected(5000);
        }));
        running->start();
        listening.acquire();
        trigger(*console, "mnuReport");
        running->wait();
        EXPECT_EQ(asked, QByteArray("raise\n"));
        EXPECT_TRUE(started.isEmpty());
    }

    // None running: the program beside the executable is started.
    trigger(*console, "mnuReport");
    EXPECT_EQ(started, QCoreApplication::applicationDirPath() + QStringLiteral("/QOVAMessageReport"));
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(logHasError(QStringLiteral("Error occured while showing report. Sub: mnuReport_Click")));

    // The shut-down releases the console, as the program's does.
    RunningComponents::instance().hooks().unloadConsole = [&console] {
        console->unload();
        console.reset();
    };
    trigger(*console, "mnuShutdown");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_exits, 1);
    EXPECT_FALSE(console);
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(ConsoleWindowTest, AltKeysOpenTheMenusOnlyWithAltAlone)
{
    auto console = shownConsole();
    auto opened = [&](int key, Qt::KeyboardModifiers modifiers) {
        return popupDuring([&] { QTest::keyClick(tree(*console), Qt::Key(key), modifiers); }).first;
    };
    EXPECT_EQ(opened(Qt::Key_S, Qt::AltModifier), QStringLiteral("mnuServer"));
    EXPECT_EQ(opened(Qt::Key_H, Qt::AltModifier), QStringLiteral("mnuHelp"));
    EXPECT_EQ(opened(Qt::Key_S, Qt::AltModifier | Qt::ControlModifier), QString());
    EXPECT_EQ(opened(Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier), QString());
}

TEST_F(ConsoleWindowTest, Screenshot)
{
    frmConsole console;
    console.setWindowState(Qt::WindowNoState);
    console.resize(1280, 720);
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&console, &activate);
    ASSERT_EQ(console.treeSelectedKey().value_or(QString()), QStringLiteral("AC"));
    ASSERT_FALSE(saveScreenshot(console, QStringLiteral("frmConsole")).isEmpty());
}

#include "test_frmconsole.moc"
