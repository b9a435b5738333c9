// The console's long-lived connections after the server went away: a real
// restart of a MariaDB server of the test's own, and a real idle drop
// through a short wait_timeout.

#include "server/runtime/tests/RuntimeFixture.h"

#include "common/ErrorRecord.h"
#include "platform/db/ReconnectingConnection.h"
#include "server/console/ConsoleGrid.h"
#include "server/console/ConsoleList.h"
#include "server/console/DataConnection.h"
#include "server/console/clsData.h"
#include "server/console/frmConsole.h"
#include "server/runtime/Service.h"
#include "testing/db/OutageServer.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

using Outage = OutageServer::Outage;
constexpr Outage Outages[] = {Outage::Restart, Outage::IdleDrop};

int linesStartingWith(const QStringList &lines, const QString &start)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

QString lostStart()
{
    return ReconnectingConnection::lostLine(QString());
}

QString reopenFailedStart()
{
    return ReconnectingConnection::reopenFailedLine(QString());
}

QStringList names(const std::optional<DbResultSet> &rows, const QString &field = QStringLiteral("NAME"))
{
    QStringList out;
    if (!rows)
        return out;
    DbResultSet r = *rows;
    for (r.moveFirst(); !r.isEof(); r.moveNext())
        out << r.text(field);
    return out;
}

// A window with the widgets the console's grid works on.
struct GridWindow {
    GridWindow()
    {
        window.setCentralWidget(vsfGeneral);
        window.statusBar()->addWidget(pgrLoad);
        hooks.itemClickedMark = &mark;
    }
    std::unique_ptr<ConsoleGrid> grid()
    {
        return std::make_unique<ConsoleGrid>(*vsfGeneral, *pgrLoad, *window.statusBar(), hooks);
    }

    QMainWindow window;
    QTableView *vsfGeneral = new QTableView(&window);
    QProgressBar *pgrLoad = new QProgressBar(&window);
    bool mark = false;
    ConsoleGrid::Hooks hooks;
};

class ConsoleOutageTest : public RuntimeFixture
{
protected:
    // The server log's lines as the fixture reads them, stamps cut off, blanks trimmed.
    QStringList serverLog() const
    {
        QStringList out;
        for (const QString &line : logLines())
            out << line.trimmed();
        return out;
    }

    static void useServerDatabase(const TestDatabase &db)
    {
        RuntimeState &s = RuntimeState::instance();
        s.ServerDBString = db.connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
    }

    // The server log tells of one loss and one reopen and of no failure
    // (no line with failureText); the operator is told nothing.
    void expectOneQuietReopen(const QString &failureText) const
    {
        const QStringList log = serverLog();
        EXPECT_EQ(linesStartingWith(log, lostStart()), 1) << logText().toStdString();
        EXPECT_EQ(log.count(ReconnectingConnection::backLine()), 1) << logText().toStdString();
        EXPECT_FALSE(logText().contains(failureText)) << logText().toStdString();
        EXPECT_TRUE(m_sink->texts().isEmpty()) << m_sink->texts().join(u'\n').toStdString();
    }

    // The next outage's lines in a log of their own.
    void startServerLogOver() const { QFile::remove(m_home.path() + QStringLiteral("/QOVA[01].log")); }
};

} // namespace

TEST_F(ConsoleOutageTest, TheDataAccessReadsAgainAfterARestartAndAnIdleDrop)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (1, 'SYSTEM', 'System', 0)"));
    int nextId = 2;
    for (const Outage outage : Outages) {
        SCOPED_TRACE(OutageServer::name(outage));
        QStringList log;
        std::unique_ptr<clsData> data;
        server.opening(outage, [&] {
            data = std::make_unique<clsData>(db.connectionString(), QStringLiteral("MYSQL"),
                                             [&log](const QString &line) { log << line; });
        });
        ASSERT_TRUE(data->isOpen()) << data->openError().toStdString();
        const QStringList before = names(data->GetUserData());
        ASSERT_FALSE(before.isEmpty());

        ASSERT_TRUE(server.bringAbout(outage)) << server.errorString().toStdString();
        const QString added = QStringLiteral("user%1").arg(nextId);
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (?, ?, 'Added', 0)"),
                {nextId++, added});

        // the first call after it reads, without anything restarted
        const QStringList after = names(data->GetUserData());
        EXPECT_EQ(after, before + QStringList{added});
        // the one-record reads the editors make, and the others after it
        EXPECT_EQ(names(data->GetUserData(nextId - 1)), QStringList{added});
        EXPECT_EQ(names(data->GetAccountData()), QStringList());
        EXPECT_EQ(names(data->GetJobs()), QStringList());
        EXPECT_TRUE(data->UpdateAccountStatus(1, 1));
        EXPECT_EQ(linesStartingWith(log, lostStart()), 1) << log.join(u'\n').toStdString();
        EXPECT_EQ(log.count(ReconnectingConnection::backLine()), 1) << log.join(u'\n').toStdString();
        EXPECT_TRUE(m_sink->texts().isEmpty()); // nothing to tell the operator
    }
}

TEST_F(ConsoleOutageTest, WhileTheServerIsDownEachCallTriesOnceAndTheOperatorIsToldOncePerOutage)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (1, 'SYSTEM', 'System', 0)"));
    QStringList log;
    clsData data(db.connectionString(), QStringLiteral("MYSQL"), [&log](const QString &line) { log << line; });
    ASSERT_TRUE(data.isOpen());

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        log.clear();
        ASSERT_TRUE(server.stop()) << server.errorString().toStdString();
        for (int call = 0; call < 3; ++call) {
            try {
                data.GetUserData();
                ADD_FAILURE() << "a read with the server down gave rows";
            } catch (const ErrorException &e) {
                EXPECT_EQ(e.record().number, DataConnection::UnreachableError);
                EXPECT_EQ(e.record().source, QStringLiteral("clsData.GetRecordset"));
            }
        }
        EXPECT_FALSE(data.UpdateAccountStatus(1, 1)); // trapped, as every update failure
        EXPECT_EQ(linesStartingWith(log, lostStart()), 1);
        EXPECT_EQ(linesStartingWith(log, reopenFailedStart()), 4); // one try per call
        ASSERT_EQ(m_sink->calls().size(), outage);
        EXPECT_TRUE(m_sink->lastCall().text.startsWith(DataConnection::unreachableText(QString())));
        EXPECT_EQ(m_sink->lastCall().style, MessageSink::Exclamation);

        ASSERT_TRUE(server.resume()) << server.errorString().toStdString();
        EXPECT_EQ(names(data.GetUserData()), QStringList{QStringLiteral("SYSTEM")});
        EXPECT_EQ(log.count(ReconnectingConnection::backLine()), 1);
    }

    // closed for good: no result set, no try, nothing told
    data.close();
    EXPECT_FALSE(data.GetUserData());
    EXPECT_FALSE(data.UpdateAccountStatus(1, 1));
    EXPECT_EQ(m_sink->calls().size(), 2);
}

// The console reads through its data access and through the grid's own
// connection: one outage of the server is one box, whichever finds it.
TEST_F(ConsoleOutageTest, TheConsolesConnectionsTellTheOperatorOncePerOutage)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES (1, 'SYSTEM', 'System', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (ID, TYPE, NAME, PARENTFOLDERID) VALUES (1, 'S', 'Staff', 0)"));
    useServerDatabase(db);
    const RuntimeState &s = RuntimeState::instance();
    clsData data(s.ServerDBString, s.ServerDBType, [](const QString &line) { Service::LogLine(line); });
    ASSERT_TRUE(data.isOpen()) << data.openError().toStdString();
    GridWindow window;
    const std::unique_ptr<ConsoleGrid> grid = window.grid();
    grid->PrepareCountCommands();

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE(outage);
        ASSERT_TRUE(server.stop()) << server.errorString().toStdString();
        EXPECT_THROW(data.GetUserData(), ErrorException);
        grid->ListContacts(1, QStringLiteral("F")); // its failure is logged
        EXPECT_THROW(data.GetUserData(), ErrorException);
        grid->ListContacts(1, QStringLiteral("F"));
        EXPECT_EQ(m_sink->callCount(), outage) << m_sink->texts().join(u'\n').toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("Error occured while listing contacts")));

        ASSERT_TRUE(server.resume()) << server.errorString().toStdString();
        grid->ListContacts(1, QStringLiteral("F"));
        grid->waitForListing();
        EXPECT_EQ(grid->listing(), ConsoleGrid::Listing::Contacts);
        EXPECT_EQ(names(data.GetUserData()), QStringList{QStringLiteral("SYSTEM")});
    }
}

TEST_F(ConsoleOutageTest, TheGridCountsAndListsAgainAfterARestartAndAnIdleDrop)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (ID, TYPE, NAME, PARENTFOLDERID) VALUES (1, 'S', 'Staff', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, LNAME, COUNTRYCODE, MOBILENO) VALUES "
                           "(1, 1, 'Carl', 'Weber', '44', '7700900')"));
    useServerDatabase(db);

    int nextId = 2;
    for (const Outage outage : Outages) {
        SCOPED_TRACE(OutageServer::name(outage));
        GridWindow window;
        std::unique_ptr<ConsoleGrid> grid;
        server.opening(outage, [&] {
            grid = window.grid();
            grid->PrepareCountCommands();
        });
        window.window.show();
        grid->ListContacts(1, QStringLiteral("F"));
        grid->waitForListing();
        const int before = grid->model().rowCount();
        ASSERT_GE(before, 1);

        ASSERT_TRUE(server.bringAbout(outage)) << server.errorString().toStdString();
        db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, LNAME, MOBILENO) VALUES "
                               "(?, 1, 'New', 'Contact', '5550001')"),
                {nextId++});

        grid->ListContacts(1, QStringLiteral("F"));
        grid->waitForListing();
        EXPECT_EQ(grid->model().rowCount(), before + 1);
        EXPECT_EQ(grid->listing(), ConsoleGrid::Listing::Contacts);
        expectOneQuietReopen(QStringLiteral("Error occured while listing contacts"));
        grid.reset();
        startServerLogOver();
    }
}

namespace {

QTreeWidgetItem *treeNode(frmConsole &console, const QString &key)
{
    auto *tree = console.findChild<QTreeWidget *>(QStringLiteral("tvwUser"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, ConsoleList::KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

QStringList listKeys(frmConsole &console)
{
    auto *list = console.findChild<QTreeWidget *>(QStringLiteral("lvwGeneral"));
    QStringList keys;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        keys << ConsoleList::itemKey(*list->topLevelItem(i));
    return keys;
}

void pressRefresh(frmConsole &console)
{
    QAction *refresh = console.findChild<QToolBar *>(QStringLiteral("tlbMain"))->findChild<QAction *>(
        QStringLiteral("refresh"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isVisible() && refresh->isEnabled());
    refresh->trigger();
}

} // namespace

TEST_F(ConsoleOutageTest, RefreshListsAgainAfterARestartAndAnIdleDrop)
{
    QOVA_OUTAGE_SERVER(server);
    TestDatabase &db = server.db();
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DELETED) VALUES (1, 'SYSTEM', 'System', 1, 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, `TYPE`, STATE, DELETED, STARTMODE, BIND_MODE, NO_OF_TRY, "
                           "DATAPOLL_INTERVAL) VALUES (1, 'Harbour SMSC', 'S', 0, 0, 'M', 'Transceiver', 3, 10)"));
    useServerDatabase(db);
    RuntimeState &s = RuntimeState::instance();

    int nextId = 2;
    for (const Outage outage : Outages) {
        SCOPED_TRACE(OutageServer::name(outage));
        std::unique_ptr<frmConsole> console;
        s.CurrentNodeType.clear(); // a fresh console, whose first click loads its list
        s.CurrentNodeID.clear();
        server.opening(outage, [&] {
            s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType,
                                                   [](const QString &line) { Service::LogLine(line); });
            console = std::make_unique<frmConsole>();
        });
        console->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(console.get()));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(console.get(), &activate);
        QTreeWidgetItem *connections = treeNode(*console, QStringLiteral("AC"));
        ASSERT_NE(connections, nullptr);
        auto *tree = console->findChild<QTreeWidget *>(QStringLiteral("tvwUser"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(connections).center());
        const QStringList before = listKeys(*console);
        ASSERT_TRUE(before.contains(QStringLiteral("AC1"))) << before.join(u' ').toStdString();

        ASSERT_TRUE(server.bringAbout(outage)) << server.errorString().toStdString();
        const QString added = QStringLiteral("AC%1").arg(nextId);
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, `TYPE`, STATE, DELETED, STARTMODE, BIND_MODE, "
                               "NO_OF_TRY, DATAPOLL_INTERVAL) VALUES (?, ?, 'S', 0, 0, 'M', 'Transceiver', 3, 10)"),
                {nextId, QStringLiteral("Added %1").arg(nextId)});
        ++nextId;

        pressRefresh(*console);
        EXPECT_NE(treeNode(*console, added), nullptr);
        QStringList expected = before + QStringList{added};
        QStringList listed = listKeys(*console);
        expected.sort();
        listed.sort();
        EXPECT_EQ(listed, expected);
        expectOneQuietReopen(QStringLiteral("ERROR"));
        console.reset();
        s.BaseData.reset();
        startServerLogOver();
    }
}
