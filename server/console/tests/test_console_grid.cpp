#include "common/ErrorRecord.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/ConsoleGrid.h"
#include "server/runtime/RuntimeState.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using SortState = ConsoleGrid::SortState;

TEST(ConsoleGridRules, PanePlanAndSortToggle)
{
    EXPECT_EQ(ConsoleGrid::panePlan(0), (ConsoleGrid::PanePlan{true, false, 0}));
    EXPECT_EQ(ConsoleGrid::panePlan(1), (ConsoleGrid::PanePlan{true, true, 1}));
    EXPECT_EQ(ConsoleGrid::panePlan(5000), (ConsoleGrid::PanePlan{true, true, 5000}));

    const struct {
        SortState stored;
        const char *key;
        qint16 requested;
        SortState after;
    } cases[] = {
        {{"NAME", 1}, "NAME", 1, {"NAME", 2}},     // the same column again reverses
        {{"NAME", 2}, "NAME", 2, {"NAME", 1}},
        {{"NAME", 2}, "NAME", 1, {"NAME", 1}},     // another order is taken as asked
        {{"NAME", 1}, "MOBILENO", 1, {"MOBILENO", 1}},
        {{"NAME", 3}, "NAME", 3, {"NAME", 3}},     // other orders stay
        {{"", 0}, "NAME", 1, {"NAME", 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConsoleGrid::BeforeSort(c.stored, QString::fromLatin1(c.key), c.requested), c.after)
            << c.stored.key.toStdString() << c.stored.order << " " << c.key << c.requested;

    // the layouts key the listing's columns by position
    QStringList keys;
    for (const auto &column : ConsoleGrid::addressBookLayout())
        keys << column.key;
    EXPECT_EQ(keys, (QStringList{"FIXED", "CONTACTTYPE", "ID", "NAME", "MOBILENO", ""}));
    keys.clear();
    for (const auto &column : ConsoleGrid::templateLayout())
        keys << column.key;
    EXPECT_EQ(keys, (QStringList{"FIXED", "DUMMY", "ID", "NAME", "MSG_TEXT", "FOLDER_ID", "USER_ID", "CUSTOMER_ID"}));
}

namespace {

// The console's right pane and status bar, a live database, and the server log.
class ConsoleGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(home.isValid());
        sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(sink);
        RuntimeState::reset();
        RuntimeState &state = RuntimeState::instance();
        state.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
        state.ServerDBString = db->connectionString();
        state.ServerDBType = QStringLiteral("MYSQL");
        seed();

        window.resize(900, 420);
        window.setCentralWidget(vsfGeneral);
        pane1 = new QLabel(QStringLiteral("Connected"), &window);
        pane2 = new QLabel(QStringLiteral("Loading..."), &window);
        window.statusBar()->addWidget(pane1);
        window.statusBar()->addWidget(pane2);
        // as the console window holds it before the grid embeds it
        pgrLoad = new QProgressBar(&window);
        window.statusBar()->addWidget(pgrLoad, 1);
        pgrLoad->setVisible(false);
        ConsoleGrid::Hooks hooks;
        hooks.showContextMenu = [this] {
            ++menus;
            if (menuFails)
                throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Show_Menu"));
        };
        hooks.clearStatusText = [this] { pane2->clear(); };
        hooks.itemClickedMark = &mark;
        grid = std::make_unique<ConsoleGrid>(*vsfGeneral, *pgrLoad, *window.statusBar(), hooks);
        grid->PrepareCountCommands();
        grid->PrepareTemplateCountCommand();
        window.show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        grid.reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
    }

    void seed()
    {
        db->exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (ID, TYPE, NAME, PARENTFOLDERID, REMOTE_CONTACTS_CATEGORY) VALUES "
                                "(1, 'S', 'Staff', 0, NULL), (2, 'R', 'Customers', 0, 'CUSTOMER'), "
                                "(3, 'R', 'Customers again', 0, 'CUSTOMER'), (4, 'S', 'Empty', 0, NULL)"));
        db->exec(QStringLiteral(
            "INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, MNAME, LNAME, COUNTRYCODE, MOBILENO) VALUES "
            "(1, 0, 'Zoe', NULL, 'Adams', '49', '1701234'), (2, 0, 'Anna', 'B', 'Berg', NULL, '1702345'), "
            "(3, 1, 'Carl', NULL, 'Weber', '44', '7700900'), (4, 0, 'Mia', NULL, 'Roth', '49', '1604567'), "
            "(5, 77, 'Olga', NULL, 'Nowak', '48', '5001')"));
        db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPS (ID, NAME, FOLDER_ID) VALUES (1, 'Friends', 0), (2, 'Board', 0)"));
        db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID, CONTACT_TYPE) VALUES "
                                "(1, '1', 'S'), (1, 'CUST000102', 'R'), (1, 'VEND000201', 'R')"));
        db->exec(QStringLiteral("INSERT INTO SMS_TEMPLATES (ID, NAME, MSG_TEXT, FOLDER_ID, USER_ID) VALUES "
                                "(1, 'Welcome', 'Welcome to our service.', 0, 1), "
                                "(2, 'Outage', 'The service is down for maintenance tonight.', 0, 1), "
                                "(3, 'Filed', 'In a folder', 9, 1)"));
    }

    QStringList column(const QString &key) const
    {
        QStringList out;
        const int c = grid->model().columnOf(key);
        for (int r = 0; r < grid->model().rowCount(); ++r)
            out << grid->model().text(r, c);
        return out;
    }

    QStringList shownKeys() const
    {
        QStringList out;
        for (int c = 0; c < grid->model().columnCount(); ++c) {
            if (!vsfGeneral->isColumnHidden(c))
                out << grid->model().key(c);
        }
        return out;
    }

    QWidget *loadPane() const { return window.statusBar()->findChild<QWidget *>(QStringLiteral("loadPane")); }
    bool barShown() const { return pgrLoad->isVisibleTo(&window); }

    void clickHeader(const QString &key)
    {
        QHeaderView *header = vsfGeneral->horizontalHeader();
        const int c = grid->model().columnOf(key);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 10, header->height() / 2));
    }

    QPoint rowPoint(int row) const
    {
        const int c = grid->model().columnOf(QStringLiteral("NAME"));
        return vsfGeneral->visualRect(grid->model().index(row, c)).center();
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &i : vsfGeneral->selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The server log without its date and time stamps.
    QString log() const
    {
        QFile f(home.path() + QStringLiteral("/QOVA[01].log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("(^|\\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(stamp, QStringLiteral("\\1"));
    }

    std::unique_ptr<TestDatabase> db;
    QTemporaryDir home;
    std::shared_ptr<TestMessageSink> sink;
    QMainWindow window;
    QTableView *vsfGeneral = new QTableView(&window);
    QLabel *pane1 = nullptr;
    QLabel *pane2 = nullptr;
    QProgressBar *pgrLoad = nullptr;
    std::unique_ptr<ConsoleGrid> grid;
    bool mark = false;
    int menus = 0;
    bool menuFails = false;
};

} // namespace

TEST_F(ConsoleGridTest, TopLevelListsWithProgressThenSortsByName)
{
    grid->ListContacts(0, QStringLiteral("F"));
    // while it lists: the load pane with the bar up to the counted rows
    EXPECT_TRUE(grid->isListing());
    EXPECT_TRUE(grid->hasLoadPane());
    ASSERT_NE(loadPane(), nullptr);
    EXPECT_TRUE(loadPane()->isVisibleTo(&window));
    EXPECT_EQ(loadPane()->width(), 200);
    EXPECT_TRUE(barShown());
    EXPECT_EQ(pgrLoad->parentWidget(), loadPane());
    EXPECT_EQ(pgrLoad->maximum(), 5); // three contacts and two groups
    EXPECT_EQ(pgrLoad->value(), 0);
    EXPECT_TRUE(pane1->isVisibleTo(&window)); // the window's own panes stay
    EXPECT_TRUE(pane2->isVisibleTo(&window));
    EXPECT_EQ(shownKeys(), (QStringList{"NAME", "MOBILENO", ""}));
    EXPECT_EQ(grid->model().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(grid->model().headerData(4, Qt::Horizontal).toString(), QStringLiteral("Mobile No"));
    EXPECT_EQ(vsfGeneral->columnWidth(3), 7000 / 15);
    EXPECT_EQ(vsfGeneral->columnWidth(4), 4000 / 15);

    grid->waitForListing();
    EXPECT_FALSE(grid->isListing());
    EXPECT_EQ(column(QStringLiteral("NAME")),
              (QStringList{"Anna B Berg", "Board", "Friends", "Mia  Roth", "Zoe  Adams"}));
    EXPECT_EQ(column(QStringLiteral("MOBILENO")), (QStringList{" 1702345", "", "", "49 1604567", "49 1701234"}));
    EXPECT_EQ(column(QStringLiteral("CONTACTTYPE")), (QStringList{"1", "2", "2", "1", "1"}));
    EXPECT_EQ(column(QStringLiteral("ID")), (QStringList{"2", "2", "1", "4", "1"}));
    // completion: pane and bar gone, pane 2 cleared, the name mark ascending, first row current
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_FALSE(loadPane()->isVisibleTo(&window));
    EXPECT_FALSE(barShown());
    EXPECT_EQ(pgrLoad->parentWidget(), loadPane()); // it stays in the pane
    EXPECT_TRUE(pane1->isVisibleTo(&window));
    EXPECT_TRUE(pane2->isVisibleTo(&window));
    EXPECT_EQ(pgrLoad->value(), 5);
    EXPECT_EQ(pane2->text(), QString());
    EXPECT_EQ(grid->sortState(), (SortState{"NAME", 1}));
    EXPECT_EQ(vsfGeneral->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(vsfGeneral->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(vsfGeneral->currentIndex().row(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(sink->callCount(), 0);
    EXPECT_EQ(log(), QString());

    ASSERT_FALSE(saveScreenshot(window, QStringLiteral("ConsoleGrid")).isEmpty());

    // Name once more: descending; again: ascending; another column: ascending on it
    clickHeader(QStringLiteral("NAME"));
    EXPECT_EQ(grid->sortState(), (SortState{"NAME", 2}));
    EXPECT_EQ(column(QStringLiteral("NAME")).first(), QStringLiteral("Zoe  Adams"));
    EXPECT_EQ(vsfGeneral->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(QStringLiteral("NAME"));
    EXPECT_EQ(grid->sortState(), (SortState{"NAME", 1}));
    EXPECT_EQ(column(QStringLiteral("NAME")).first(), QStringLiteral("Anna B Berg"));
    EXPECT_EQ(vsfGeneral->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(QStringLiteral("MOBILENO"));
    EXPECT_EQ(grid->sortState(), (SortState{"MOBILENO", 1}));
    EXPECT_EQ(column(QStringLiteral("MOBILENO")), (QStringList{"", "", " 1702345", "49 1604567", "49 1701234"}));
    EXPECT_EQ(vsfGeneral->horizontalHeader()->sortIndicatorSection(), 4);
    EXPECT_EQ(vsfGeneral->currentIndex().row(), 0);
}

TEST_F(ConsoleGridTest, TheWindowNeverWaitsForTheRows)
{
    // the group's count reads only the memberships; its listing waits for the lock
    db->exec(QStringLiteral("LOCK TABLES SMS_ABCONTACTS WRITE"));
    grid->ListContacts(QStringLiteral("1"), QStringLiteral("G"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->isListing());
    EXPECT_TRUE(barShown());
    EXPECT_EQ(pgrLoad->maximum(), 3);
    EXPECT_EQ(grid->model().rowCount(), 0);
    ASSERT_FALSE(saveScreenshot(window, QStringLiteral("ConsoleGridLoading")).isEmpty());
    db->exec(QStringLiteral("UNLOCK TABLES"));
    grid->waitForListing();
    EXPECT_EQ(grid->model().rowCount(), 2);
    EXPECT_FALSE(barShown());
}

TEST_F(ConsoleGridTest, FoldersAndGroupsByTheirKind)
{
    // a folder without a row is listed as a shared one; a filler binds the
    // grid again after the window unbound it
    vsfGeneral->setModel(nullptr);
    grid->ListContacts(QStringLiteral("77"), QStringLiteral("F"));
    grid->waitForListing();
    EXPECT_EQ(column(QStringLiteral("NAME")), QStringList{"Olga  Nowak"});

    // an ERP-mapped folder: the category's ERP contacts, by name
    grid->ListContacts(QStringLiteral("2"), QStringLiteral("F"));
    EXPECT_EQ(pgrLoad->maximum(), 3);
    grid->waitForListing();
    EXPECT_EQ(column(QStringLiteral("NAME")), (QStringList{"Asha Verma", "Bruno Silva", "Chen Wei"}));
    EXPECT_EQ(column(QStringLiteral("ID")), (QStringList{"CUST000101", "CUST000102", "CUST000103"}));
    EXPECT_EQ(column(QStringLiteral("CONTACTTYPE")), (QStringList{"3", "3", "3"}));

    // a group: its ERP member once although two folders map the category; the
    // unmapped member is counted but not listed
    grid->ListContacts(QStringLiteral("1"), QStringLiteral("G"));
    EXPECT_EQ(pgrLoad->maximum(), 3);
    grid->waitForListing();
    EXPECT_EQ(column(QStringLiteral("NAME")), (QStringList{"Bruno Silva", "Zoe  Adams"}));
    EXPECT_EQ(column(QStringLiteral("ID")), (QStringList{"CUST000102", "1"}));
    EXPECT_EQ(pgrLoad->value(), 2);

    // an empty folder: the pane without the bar, removed at the end
    grid->ListContacts(QStringLiteral("4"), QStringLiteral("F"));
    EXPECT_TRUE(grid->hasLoadPane());
    EXPECT_FALSE(barShown());
    grid->waitForListing();
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_EQ(grid->model().rowCount(), 0);
    EXPECT_EQ(grid->model().columnCount(), 6);
    EXPECT_EQ(log(), QString());
}

TEST_F(ConsoleGridTest, TemplatesOfTheTopNode)
{
    QString currentNodeId;
    grid->List_Templates(currentNodeId);
    EXPECT_EQ(currentNodeId, QStringLiteral("0"));
    EXPECT_EQ(pgrLoad->maximum(), 2);
    grid->waitForListing();
    EXPECT_EQ(grid->listing(), ConsoleGrid::Listing::Templates);
    EXPECT_EQ(shownKeys(), (QStringList{"DUMMY", "NAME", "MSG_TEXT"}));
    EXPECT_EQ(grid->model().headerData(4, Qt::Horizontal).toString(), QStringLiteral("Text"));
    EXPECT_EQ(vsfGeneral->horizontalHeader()->height(), 20);
    EXPECT_EQ(vsfGeneral->columnWidth(1), 250 / 15);
    EXPECT_EQ(column(QStringLiteral("NAME")), (QStringList{"Outage", "Welcome"}));
    EXPECT_EQ(column(QStringLiteral("MSG_TEXT")).last(), QStringLiteral("Welcome to our service."));
    EXPECT_EQ(column(QStringLiteral("FOLDER_ID")), (QStringList{"0", "0"}));
    EXPECT_EQ(grid->sortState(), (SortState{"NAME", 1}));

    // a folder id stays as it is
    QString folder = QStringLiteral("9");
    grid->List_Templates(folder);
    grid->waitForListing();
    EXPECT_EQ(folder, QStringLiteral("9"));
    EXPECT_EQ(column(QStringLiteral("NAME")), QStringList{"Filed"});
}

TEST_F(ConsoleGridTest, OnlyTheListingShownRuns)
{
    // the contacts listing is replaced before any of its rows came
    grid->ListContacts(0, QStringLiteral("F"));
    QString top;
    grid->List_Templates(top);
    grid->waitForListing();
    QCoreApplication::processEvents();
    EXPECT_EQ(column(QStringLiteral("NAME")), (QStringList{"Outage", "Welcome"}));

    // a reset stops it: nothing comes, no pane, no bar
    grid->ListContacts(0, QStringLiteral("F"));
    grid->reset();
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_FALSE(barShown());
    grid->waitForListing();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model().rowCount(), 0);
    EXPECT_EQ(grid->model().columnCount(), 0);
    EXPECT_FALSE(grid->hasLoadPane());
}

TEST_F(ConsoleGridTest, FailuresLogTheirBlockAndLeaveTheGridEmpty)
{
    const QString contactsText = QStringLiteral("Error occured while listing contacts. Sub: ListContacts");
    const QString templatesText = QStringLiteral("Error occurred while listing Templates. Sub:List_Templates()");

    // an id that is no number reaches no statement
    grid->ListContacts(QStringLiteral("1 OR 1=1"), QStringLiteral("F"));
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_TRUE(log().contains(contactsText + QStringLiteral("\nError Date/Time"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Error Description : Type mismatch")));
    QString badFolder = QStringLiteral("x");
    grid->List_Templates(badFolder);
    EXPECT_TRUE(log().contains(templatesText));
    EXPECT_FALSE(grid->hasLoadPane());

    // a dialect without a listing
    RuntimeState::instance().ServerDBType = QStringLiteral("FOXPRO");
    grid->ListContacts(0, QStringLiteral("F"));
    EXPECT_TRUE(log().contains(QStringLiteral("The statement is empty for this database type.")));
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_EQ(grid->model().columnCount(), 0);
    RuntimeState::instance().ServerDBType = QStringLiteral("MYSQL");

    // a listing that fails on its own connection: the pane goes, the grid empties
    RuntimeState::instance().ServerDBString = db->connectionString().replace(db->name(), QStringLiteral("no_such_db"));
    grid->ListContacts(0, QStringLiteral("F"));
    EXPECT_TRUE(grid->hasLoadPane());
    grid->waitForListing();
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_FALSE(barShown());
    EXPECT_EQ(grid->model().columnCount(), 0);
    EXPECT_EQ(log().count(contactsText), 3);
    EXPECT_TRUE(log().contains(QStringLiteral("Error Number      : -2147467259")));
    EXPECT_FALSE(log().contains(db->password()));
    RuntimeState::instance().ServerDBString = db->connectionString();

    // a missing ERP view fails the count, before the pane
    db->exec(QStringLiteral("DROP VIEW V_KVS$REMOTE_CONTACTS"));
    grid->ListContacts(QStringLiteral("2"), QStringLiteral("F"));
    EXPECT_FALSE(grid->hasLoadPane());
    EXPECT_EQ(log().count(contactsText), 4);
    EXPECT_EQ(sink->callCount(), 0);

    // no count commands made
    QTableView otherView;
    QProgressBar otherBar;
    QStatusBar otherStatus;
    ConsoleGrid unprepared(otherView, otherBar, otherStatus, {});
    QString top;
    unprepared.List_Templates(top);
    EXPECT_TRUE(log().contains(QStringLiteral("Error Number      : 91")));
}

TEST_F(ConsoleGridTest, RowClickMarkAndContextMenu)
{
    grid->ListContacts(0, QStringLiteral("F"));
    grid->waitForListing();
    QWidget *viewport = vsfGeneral->viewport();

    // a right button release without a row click first opens nothing
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowPoint(1));
    EXPECT_EQ(menus, 0);
    // a row click sets the mark; the right release then opens the menu and clears it
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(1));
    EXPECT_TRUE(mark);
    EXPECT_EQ(selectedRows(), QList<int>{1});
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowPoint(3));
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(mark);
    // with one row selected the right button moves the selection under the pointer
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(vsfGeneral->currentIndex().row(), 3);

    // with several rows selected it keeps them
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_TRUE(mark);
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowPoint(4));
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));

    // a failing menu is logged and leaves the mark set
    menuFails = true;
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(1));
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowPoint(1));
    EXPECT_EQ(menus, 3);
    EXPECT_TRUE(mark);
    EXPECT_TRUE(log().contains(QStringLiteral("Error Description : Invalid procedure call or argument")));
    menuFails = false;

    // focus on a current row that is not selected acts as a click
    mark = false;
    vsfGeneral->clearFocus();
    vsfGeneral->selectionModel()->clearSelection();
    vsfGeneral->selectionModel()->setCurrentIndex(grid->model().index(2, 3), QItemSelectionModel::NoUpdate);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(vsfGeneral, &focusIn);
    EXPECT_TRUE(mark);
    mark = false;
    vsfGeneral->selectionModel()->select(grid->model().index(2, 3), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::sendEvent(vsfGeneral, &focusIn);
    EXPECT_FALSE(mark);
}
