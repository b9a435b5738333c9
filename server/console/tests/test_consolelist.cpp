#include "server/runtime/tests/RuntimeFixture.h"

#include "common/ErrorRecord.h"
#include "server/console/ConsoleList.h"
#include "server/console/clsData.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"

#include "platform/com/ComRegistry.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

// Readable failures for the texts compared below.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The list on a shown window beside a second focusable control, over the
// fixture database when a test asks for it, with hooks that write down what
// the list asks of the window.
class ConsoleListTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        RuntimeState::instance().Headless = true;
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_other = new QLineEdit);
        layout->addWidget(m_list = new QTreeWidget);
        m_window.resize(900, 360);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_other->setFocus();

        ConsoleList::Hooks hooks;
        hooks.setToolbarOptions = [this](const QString &key) { m_calls << QStringLiteral("toolbar ") + key; };
        hooks.selectTreeNode = [this](const QString &key) {
            if (!m_treeKeys.contains(key))
                throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("tvwUser"));
            m_calls << QStringLiteral("select ") + key;
        };
        hooks.editRecord = [this](const QString &type, const QString &id) {
            m_calls << QStringLiteral("edit %1 %2").arg(type, id);
            if (m_reloadOnEdit) // as the editors do after a save
                m_console->Load_ListView(type, QString());
        };
        hooks.deleteRecord = [this](const QString &type, const QString &id) {
            m_calls << QStringLiteral("delete %1 %2").arg(type, id);
            return qint16(1);
        };
        hooks.showContextMenu = [this] { m_calls << QStringLiteral("menu"); };
        hooks.itemClickedMark = &m_mark;
        m_console = std::make_unique<ConsoleList>(*m_list, hooks);
    }

    void TearDown() override
    {
        m_console.reset();
        m_data.reset();
        RuntimeFixture::TearDown();
    }

    void useDatabase(const TestDatabase &db)
    {
        RuntimeState &s = RuntimeState::instance();
        s.ServerDBString = db.connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        m_data = std::make_shared<clsData>(db.connectionString(), QStringLiteral("MYSQL"));
        ASSERT_TRUE(m_data->isOpen()) << m_data->openError().toStdString();
        s.BaseData = m_data;
    }

    // Selection as a tree click would leave it.
    void selectTreeNode(const QString &type, const QString &id)
    {
        RuntimeState::instance().CurrentNodeType = type;
        RuntimeState::instance().CurrentNodeID = id;
    }

    void load(const QString &type, const QString &id = QString())
    {
        selectTreeNode(type, id);
        m_console->Load_ListView(type, id);
    }

    QList<QStringList> rows() const
    {
        QList<QStringList> out;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 0; c < m_list->columnCount(); ++c)
                row << m_list->topLevelItem(i)->text(c);
            out << row;
        }
        return out;
    }

    QStringList column(int c) const
    {
        QStringList out;
        for (const QStringList &row : rows())
            out << row.value(c);
        return out;
    }

    QStringList keys() const
    {
        QStringList out;
        for (int i = 0; i < m_list->topLevelItemCount(); ++i)
            out << ConsoleList::itemKey(*m_list->topLevelItem(i));
        return out;
    }

    QStringList captions() const
    {
        QStringList out;
        for (int c = 0; c < m_list->columnCount(); ++c)
            out << m_list->headerItem()->text(c);
        return out;
    }

    QList<int> headerImages() const
    {
        QList<int> out;
        for (int c = 0; c < m_list->columnCount(); ++c)
            out << m_console->headerImage(c);
        return out;
    }

    void clickHeader(int column)
    {
        QHeaderView *header = m_list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    }

    QPoint itemPoint(int row) const { return m_list->visualItemRect(m_list->topLevelItem(row)).center(); }

    QString currentSelection() const
    {
        const RuntimeState &s = RuntimeState::instance();
        return s.CurrentNodeType + u'|' + s.CurrentNodeID + u'|' + s.CurrentNodeTag;
    }

    void addMessages(const TestDatabase &db, const char *table, const char *column, int id, int status, int count)
    {
        for (int i = 0; i < count; ++i)
            db.exec(QStringLiteral("INSERT INTO %1 (%2, MESSAGE_STATUS) VALUES (?, ?)")
                        .arg(QLatin1String(table), QLatin1String(column)),
                    {id, status});
    }

    QWidget m_window;
    QLineEdit *m_other = nullptr;
    QTreeWidget *m_list = nullptr;
    std::unique_ptr<ConsoleList> m_console;
    std::shared_ptr<clsData> m_data;
    QStringList m_calls;
    QStringList m_treeKeys;
    bool m_mark = false;
    bool m_reloadOnEdit = false;
};

TEST_F(ConsoleListTest, UsersWithCreditsCountsAndAnEmptyCell)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral(
        "INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DISABLED, DELETED, CREDIT_LIMIT, CREDITS_USED) VALUES "
        "(1, 'SYSTEM', 'System Admin', 1, 0, 0, -1, 25), (2, 'bob', NULL, 0, 1, 0, 0, 0), "
        "(3, 'carol', 'Carol C', NULL, 0, 0, 100, 12.5), (4, 'gone', 'Gone', 0, 0, 1, 0, 0)"));
    addMessages(db, "SMS_MESSAGE_POOL", "USER_ID", 3, 3, 2);
    addMessages(db, "SMS_MESSAGE_POOL", "USER_ID", 3, 4, 1);
    addMessages(db, "SMS_MESSAGE_POOL", "USER_ID", 3, 2, 1);
    addMessages(db, "SMS_MESSAGE_POOL", "USER_ID", 3, 0, 4); // unsent: not shown
    useDatabase(db);

    load(QStringLiteral("US"));
    EXPECT_EQ(captions(), QStringList({"User name", "Full name", "Credits Available", "Credits Used", "Sent", "Failed",
                                       "Administrator", "Login Status"}));
    EXPECT_EQ(m_list->columnWidth(2), qRound(0.15 * m_list->width()));
    EXPECT_EQ(m_list->columnWidth(4), qRound(0.075 * m_list->width()));
    // Sorted by the shown name, case not regarded; the deleted user absent.
    EXPECT_EQ(keys(), QStringList({"US2", "US3", "US1"}));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"bob", "", "0", "0", "0", "0", "No", "Disabled"},
                          {"carol", "Carol C", "100", "12.5", "3", "1", "No", "Enabled"},
                          {"SYSTEM", "System Admin", "", "", "0", "0", "Yes", "Enabled"},
                      }));
    EXPECT_EQ(headerImages(), QList<int>({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_console->sortColumn(), 0);
    EXPECT_EQ(m_console->sortOrder(), Qt::AscendingOrder);
    // The first item is marked, the selection stays the tree node's.
    ASSERT_TRUE(m_console->selectedItem());
    EXPECT_EQ(ConsoleList::itemKey(*m_console->selectedItem()), QStringLiteral("US2"));
    EXPECT_EQ(currentSelection(), QStringLiteral("US||"));
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_TRUE(logLines().isEmpty()) << logText().toStdString();
}

TEST_F(ConsoleListTest, ConnectionsShowTheirCountsAndSortAsText)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral(
        "INSERT INTO SMS_ACCOUNT (ID, NAME, `TYPE`, STATE, STARTMODE, NO_OF_TRY, DATAPOLL_INTERVAL, DELETED) VALUES "
        "(1, 'smpp-a', 'S', 1, 'A', 3, 30, 0), (2, 'gsm-b', 'P', 0, 'a', 1, 10, 0), "
        "(3, 'odd', 'X', 5, NULL, NULL, NULL, 0), (4, 'gone', 'S', 0, 'A', 1, 1, 1), "
        "(5, NULL, 'H', 2, 'A', 2, 5, 0)"));
    addMessages(db, "SMS_MESSAGE_POOL", "ACCOUNT_ID", 1, 3, 5);
    addMessages(db, "SMS_MESSAGE_POOL", "ACCOUNT_ID", 1, 4, 7);
    addMessages(db, "SMS_MESSAGE_POOL", "ACCOUNT_ID", 1, 2, 2);
    addMessages(db, "SMS_MESSAGE_POOL_IN", "ACCOUNT_ID", 1, 0, 4);
    addMessages(db, "SMS_MESSAGE_POOL_IN", "ACCOUNT_ID", 1, 1, 1); // not counted as received
    addMessages(db, "SMS_MESSAGE_POOL", "ACCOUNT_ID", 2, 3, 9);
    addMessages(db, "SMS_MESSAGE_POOL", "ACCOUNT_ID", 3, 4, 10);
    useDatabase(db);

    load(QStringLiteral("AC"));
    EXPECT_EQ(captions(), QStringList({"Account Name", "Type", "Status", "Startup", "Sent", "Received", "Failed", "Try",
                                       "Polling"}));
    EXPECT_EQ(m_list->columnWidth(0), qRound(0.24 * m_list->width()));
    // A Null name shows empty and the rows after it are still listed.
    EXPECT_EQ(keys(), QStringList({"AC5", "AC2", "AC3", "AC1"}));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"", "HTTP", "Error", "Automatic", "0", "0", "0", "2  times", "5  seconds"},
                          {"gsm-b", "GSM", "Stopped", "Manual", "9", "0", "0", "1  times", "10  seconds"},
                          {"odd", "", "", "Manual", "10", "0", "0", "", ""},
                          {"smpp-a", "SMPP", "Running", "Automatic", "12", "4", "2", "3  times", "30  seconds"},
                      }));
    saveScreenshot(m_window, QStringLiteral("ConsoleList-Connections"));

    // The first click on a header after a load sorts descending, the next
    // one ascending; counts compare as text.
    clickHeader(4);
    EXPECT_EQ(column(4), QStringList({"9", "12", "10", "0"}));
    EXPECT_EQ(headerImages(), QList<int>({0, 0, 0, 0, 2, 0, 0, 0, 0}));
    clickHeader(4);
    EXPECT_EQ(column(4), QStringList({"0", "10", "12", "9"}));
    EXPECT_EQ(headerImages(), QList<int>({0, 0, 0, 0, 1, 0, 0, 0, 0}));
    // Moving to another column flips the order again.
    clickHeader(2);
    EXPECT_EQ(column(2), QStringList({"Stopped", "Running", "Error", ""}));
    EXPECT_EQ(headerImages(), QList<int>({0, 0, 2, 0, 0, 0, 0, 0, 0}));

    // A reload brings back the filler's own sort.
    load(QStringLiteral("AC"));
    EXPECT_EQ(keys(), QStringList({"AC5", "AC2", "AC3", "AC1"}));
    EXPECT_EQ(headerImages(), QList<int>({1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ConsoleListTest, RulesSortByTheHiddenPriorityField)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY, ACTIVE, DELETED) VALUES "
                           "(1, 'gamma', 2, 1, 0), (2, 'alpha', 10, 0, 0), (3, 'beta', 1, 1, 0), (4, 'gone', 5, 1, 1)"));
    useDatabase(db);

    load(QStringLiteral("RU"));
    EXPECT_EQ(captions(), QStringList({"Rule Name", "Priority", "Active", "Priority<SortField>"}));
    EXPECT_EQ(m_list->columnWidth(3), 0);
    EXPECT_EQ(m_list->headerItem()->data(1, ConsoleList::HeaderTagRole).toString(), QStringLiteral("4"));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"beta", "1", "Yes", "00000001"},
                          {"gamma", "2", "Yes", "00000002"},
                          {"alpha", "10", "No", "00000010"},
                      }));
    EXPECT_EQ(m_console->sortColumn(), 3);
    EXPECT_EQ(headerImages(), QList<int>({0, 1, 0, 0}));

    clickHeader(1);
    EXPECT_EQ(column(1), QStringList({"10", "2", "1"}));
    EXPECT_EQ(headerImages(), QList<int>({0, 2, 0, 0}));
    clickHeader(1);
    EXPECT_EQ(column(1), QStringList({"1", "2", "10"}));
    EXPECT_EQ(headerImages(), QList<int>({0, 1, 0, 0}));
    clickHeader(0);
    EXPECT_EQ(column(0), QStringList({"gamma", "beta", "alpha"}));
    EXPECT_EQ(headerImages(), QList<int>({2, 0, 0, 0}));
}

TEST_F(ConsoleListTest, ServicesJobsAndCategories)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, `TYPE`, PROGID, INSTALLPATH, DISABLED, DELETED) VALUES "
                           "(1, 'demo', 'I', 'Demo.CDemo', '/opt/demo', 0, 0), (2, 'ext', NULL, NULL, NULL, 1, 0), "
                           "(3, 'gone', 'I', 'x', 'y', 0, 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE, DELETED) VALUES (1, 'out', 'Transmitter', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, `TYPE`, STATE, OUT_ACCOUNT_ID) VALUES "
                           "(1, 'nightly', 1, 1, 1), (2, 'files', 2, 0, 1), (3, 'other', 7, 2, 1), (4, 'orphan', 1, 0, 9)"));
    db.exec(QStringLiteral("INSERT INTO KVS$CONTACTS_CATEGORY (CATEGORY, DESCRIPTION, PREFIX) VALUES ('BLANK', NULL, NULL)"));
    useDatabase(db);

    load(QStringLiteral("SV"));
    EXPECT_EQ(keys(), QStringList({"SV1", "SV2"}));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"demo", "Demo.CDemo", "/opt/demo", "Enabled"},
                          {"ext", "", "", "Disabled"},
                      }));
    EXPECT_EQ(ConsoleList::itemTag(*m_list->topLevelItem(0)), QStringLiteral("I"));
    EXPECT_EQ(ConsoleList::itemTag(*m_list->topLevelItem(1)), QString());

    // Jobs and categories start on their first column, mark and order alike.
    load(QStringLiteral("JB"));
    EXPECT_EQ(captions(), QStringList({"Name", "Status", "Sender Account", "Type"}));
    EXPECT_EQ(keys(), QStringList({"JB2", "JB1", "JB3"}));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"files", "Stopped", "out (Transmitter)", "Text Fetch"},
                          {"nightly", "Running", "out (Transmitter)", "DB Fetch"},
                          {"other", "Error", "out (Transmitter)", ""},
                      }));
    EXPECT_EQ(m_console->sortColumn(), 0);
    EXPECT_EQ(headerImages(), QList<int>({1, 0, 0, 0}));

    load(QStringLiteral("RC"));
    EXPECT_EQ(keys(), QStringList({"RCAGENT", "RCBLANK", "RCCUSTOMER", "RCVENDOR"}));
    EXPECT_EQ(rows().at(1), QStringList({"BLANK", "", ""}));
    EXPECT_EQ(rows().at(2), QStringList({"CUSTOMER", "Customers", "CUST"}));
    EXPECT_EQ(m_console->sortColumn(), 0);
    EXPECT_EQ(headerImages(), QList<int>({1, 0, 0}));
    EXPECT_TRUE(logLines().isEmpty()) << logText().toStdString();
}

TEST_F(ConsoleListTest, EventsAllAndByModule)
{
    QOVA_TEST_DATABASE(db);
    // Beside the stand-in's four events: a Null name, schedule type and description.
    db.exec(QStringLiteral("INSERT INTO KVS$EVENTS (CODE, NAME, SHORT_NAME, DESCRIPTION, SCHEDULE_TYPE, ERS_MODULE_CODE) "
                           "VALUES (70000, NULL, 'NONAME', NULL, NULL, 70000)"));
    useDatabase(db);

    load(QStringLiteral("RE"));
    EXPECT_EQ(captions(), QStringList({"Event Name", "Schedule type", "Short name", "Module", "Description"}));
    EXPECT_EQ(keys(), QStringList({"RE70000", "RE2", "RE3", "RE1", "RE4"}));
    EXPECT_EQ(rows().at(0), QStringList({"", "Recurrence", "NONAME", "", ""}));
    EXPECT_EQ(rows().at(3), QStringList({"Sale Invoice Saved", "Occurrence", "SALEINV", "POS",
                                         "A sale invoice was saved at a store"}));
    EXPECT_EQ(column(1), QStringList({"Recurrence", "Recurrence", "Recurrence", "Occurrence", "Occurrence"}));

    // A module code beyond 16 bits is a module like any other.
    load(QStringLiteral("RM"), QStringLiteral("70000"));
    EXPECT_EQ(keys(), QStringList({"RE70000"}));
    load(QStringLiteral("RM"), QStringLiteral("1"));
    EXPECT_EQ(keys(), QStringList({"RE2", "RE1"}));

    // A module without events: an empty list with its mark, nothing selected.
    load(QStringLiteral("RM"), QStringLiteral("99"));
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_EQ(headerImages(), QList<int>({1, 0, 0, 0, 0}));
    EXPECT_EQ(m_console->selectedItem(), nullptr);

    // A module node without an id: no columns, no items.
    load(QStringLiteral("RM"), QStringLiteral("1"));
    load(QStringLiteral("RM"), QStringLiteral(" "));
    EXPECT_EQ(m_list->columnCount(), 0);
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_TRUE(logLines().isEmpty()) << logText().toStdString();

    // A module id that is no number fails in the load itself.
    load(QStringLiteral("RM"), QStringLiteral("x1"));
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error occured while loading ListView. Sub: Load_ListView")))
        << logText().toStdString();
}

TEST_F(ConsoleListTest, TasksOfAnEventAndOfATasksEvent)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME, STATE, DBJOB_NAME, LAST_EXECUTION_TIME) "
                           "VALUES (5, 2, 'evening', 'A', 'JOB_5', '2026-12-31 17:05:09'), "
                           "(6, 2, 'morning', 'I', NULL, NULL), (7, 3, 'reminder', 'A', 'JOB_7', NULL)"));
    useDatabase(db);

    load(QStringLiteral("RE"), QStringLiteral("2"));
    EXPECT_EQ(captions(), QStringList({"Task Name", "State", "DB Job Code", "Last Executed On"}));
    EXPECT_EQ(keys(), QStringList({"RT5", "RT6"}));
    EXPECT_EQ(rows(), QList<QStringList>({
                          {"evening", "A", "JOB_5", "2026-12-31 17:05:09"},
                          {"morning", "I", "", ""},
                      }));

    // A task node lists every task of its event.
    load(QStringLiteral("RT"), QStringLiteral("6"));
    EXPECT_EQ(keys(), QStringList({"RT5", "RT6"}));
    load(QStringLiteral("RE"), QStringLiteral("4")); // an event without tasks
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_TRUE(logLines().isEmpty()) << logText().toStdString();

    // A task code without a row fails before the list is touched.
    load(QStringLiteral("RT"), QStringLiteral("7"));
    load(QStringLiteral("RT"), QStringLiteral("404"));
    EXPECT_EQ(keys(), QStringList({"RT7"}));
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error occured while listing Remote Event Tasks. Sub: ListEventTasks")))
        << logText().toStdString();
}

TEST_F(ConsoleListTest, AFailedReadKeepsTheItemsAndNoResultSetEmptiesTheList)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, DELETED) VALUES (1, 'one', 0), (2, 'two', 0)"));
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, DELETED) VALUES (1, 'u', 0)"));
    useDatabase(db);
    load(QStringLiteral("AC"));
    ASSERT_EQ(keys(), QStringList({"AC1", "AC2"}));

    const struct {
        const char *type;
        const char *table;
        const char *logged;
    } reads[] = {
        {"US", "SMS_USERS", " Error occured while listing users. Sub: ListUser"},
        {"SV", "SMS_SERVICE", " Error occured while listing Agent Services. Sub: ListService"},
        {"RU", "SMS_RULES", " Error occured while listing Rules. Sub: ListRules"},
        {"JB", "SMS_JOBS", " Error occured while listing Jobs. Sub: ListJobs"},
        {"RC", "KVS$CONTACTS_CATEGORY", " Error occured while listing Contact Categories. Sub: ListContactCategories"},
        {"RE", "KVS$EVENTS", " Error occured while listing Remote Events. Sub: ListEvents"},
    };
    for (const auto &r : reads)
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(r.table)));
    for (const auto &r : reads) {
        load(QString::fromLatin1(r.type));
        EXPECT_EQ(keys(), QStringList({"AC1", "AC2"})) << r.type;
        EXPECT_TRUE(logLines().contains(QString::fromLatin1(r.logged))) << r.type << "\n" << logText().toStdString();
    }

    // A count that fails ends the list before that row's item.
    load(QStringLiteral("AC"));
    db.exec(QStringLiteral("DROP TABLE SMS_MESSAGE_POOL_IN"));
    load(QStringLiteral("AC"));
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error occured while listing Accounts. Sub: ListAccounts")));

    // A closed connection gives no result set: the list is emptied and the
    // failure logged.
    m_data->close();
    load(QStringLiteral("MP"));
    ASSERT_EQ(m_list->topLevelItemCount(), 1);
    load(QStringLiteral("JB"));
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_EQ(logLines().count(QStringLiteral(" Error occured while listing Jobs. Sub: ListJobs")), 2);
}

TEST_F(ConsoleListTest, ProcessorStatusAndItsFailures)
{
    load(QStringLiteral("MP"));
    EXPECT_EQ(captions(), QStringList({"Name", "Status"}));
    EXPECT_EQ(keys(), QStringList({"MP"}));
    EXPECT_EQ(rows(), QList<QStringList>({{"Incoming Message Processor", "Stopped"}}));
    EXPECT_EQ(headerImages(), QList<int>({1, 0}));
    ASSERT_TRUE(m_console->selectedItem());

    // An object whose Status cannot be read, and no object at all.
    const QString progId = QString::fromLatin1(RunningComponents::ProcessorProgID);
    ComRegistry::registerClass(progId, [] { return std::make_unique<QObject>(); });
    RuntimeComponentsReset();
    load(QStringLiteral("MP"));
    EXPECT_EQ(rows(), QList<QStringList>({{"Incoming Message Processor", "Error"}}));
    EXPECT_EQ(logLines().count(QStringLiteral(" Error while listing Message Processor")), 1) << logText().toStdString();

    ComRegistry::unregisterClass(progId);
    RuntimeComponentsReset();
    load(QStringLiteral("MP"));
    EXPECT_EQ(rows(), QList<QStringList>({{"Incoming Message Processor", "Error"}}));
    EXPECT_EQ(logLines().count(QStringLiteral(" Error while listing Message Processor")), 2);
}

TEST_F(ConsoleListTest, ItemClickSetsSelectionToolbarTreeAndMark)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, `TYPE`, DELETED) VALUES (3, 'a', 'I', 0), (4, 'b', 'E', 0)"));
    useDatabase(db);
    m_treeKeys = QStringList({"SV3", "SV4"});
    load(QStringLiteral("SV"));
    m_list->setFocus();
    m_calls.clear();
    m_mark = false;

    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, itemPoint(1));
    EXPECT_EQ(m_calls, QStringList({"toolbar SV4", "select SV4"}));
    EXPECT_EQ(currentSelection(), QStringLiteral("SV|4|E"));
    EXPECT_FALSE(m_mark); // the mouse-up after the click cleared it

    // A right click on an item: the click sets the mark, the mouse-up opens the menu.
    m_calls.clear();
    QTest::mouseClick(m_list->viewport(), Qt::RightButton, {}, itemPoint(0));
    EXPECT_EQ(m_calls, QStringList({"toolbar SV3", "select SV3", "menu"}));
    EXPECT_EQ(currentSelection(), QStringLiteral("SV|3|I"));
    EXPECT_FALSE(m_mark);

    // Without an item click before it, a right mouse-up shows nothing.
    m_calls.clear();
    const QPoint empty(10, m_list->viewport()->height() - 4);
    ASSERT_EQ(m_list->itemAt(empty), nullptr);
    QTest::mouseClick(m_list->viewport(), Qt::RightButton, {}, empty);
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();

    // The mark set by a click elsewhere (the grid) opens the menu; any
    // mouse-up clears it.
    m_mark = true;
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_FALSE(m_mark);
    EXPECT_TRUE(m_calls.isEmpty());

    // An item whose tree node is missing: logged, the mark stays clear.
    m_treeKeys.clear();
    QTest::mousePress(m_list->viewport(), Qt::RightButton, {}, itemPoint(1));
    EXPECT_FALSE(m_mark);
    QTest::mouseRelease(m_list->viewport(), Qt::RightButton, {}, itemPoint(1));
    EXPECT_EQ(m_calls, QStringList({"toolbar SV4"}));
    EXPECT_TRUE(logLines().contains(QStringLiteral(" Error when selecting list item. Sub : lvwGeneral_ItemClick")))
        << logText().toStdString();
}

TEST_F(ConsoleListTest, FocusDoubleClickAndDeleteKey)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, DELETED) VALUES (8, 'eight', 0), (9, 'nine', 0)"));
    useDatabase(db);
    m_treeKeys = QStringList({"AC8", "AC9"});
    load(QStringLiteral("AC"));
    ASSERT_TRUE(m_console->selectedItem());

    // Taking the focus with the first item marked moves the selection to it.
    m_list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(m_list->hasFocus());
    EXPECT_EQ(m_calls, QStringList({"toolbar AC8", "select AC8"}));
    EXPECT_TRUE(m_mark);
    EXPECT_EQ(currentSelection(), QStringLiteral("AC|8|"));

    // The focus coming back from a closed popup menu is no new visit.
    m_calls.clear();
    m_mark = false;
    {
        QMenu menu;
        menu.addAction(QStringLiteral("x"));
        menu.popup(m_list->mapToGlobal(QPoint(5, 5)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        menu.close();
    }
    QApplication::processEvents();
    EXPECT_TRUE(m_list->hasFocus());
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();
    EXPECT_FALSE(m_mark);

    // A double click: press and release, then the double click and its
    // release. The editor's reload leaves no click on the new items.
    m_calls.clear();
    m_reloadOnEdit = true;
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, itemPoint(1));
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, itemPoint(1));
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, itemPoint(1));
    EXPECT_EQ(m_calls, QStringList({"toolbar AC9", "select AC9", "edit AC 9"}));
    ASSERT_TRUE(m_console->selectedItem());
    EXPECT_EQ(ConsoleList::itemKey(*m_console->selectedItem()), QStringLiteral("AC8")); // reloaded

    // Delete acts on the selected item whatever the shift state; Enter does nothing.
    m_calls.clear();
    selectTreeNode(QStringLiteral("AC"), QString());
    QTest::keyClick(m_list, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(m_list, Qt::Key_Return);
    EXPECT_EQ(m_calls, QStringList({"delete AC 8"}));
    EXPECT_EQ(currentSelection(), QStringLiteral("AC|8|"));

    // Nothing selected: the Delete key deletes nothing and is logged, a
    // double click does nothing at all.
    m_list->clearSelection();
    m_calls.clear();
    QTest::keyClick(m_list, Qt::Key_Delete);
    const QPoint empty(10, m_list->viewport()->height() - 4);
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, empty);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(m_calls.isEmpty()) << m_calls.join(u',').toStdString();
    EXPECT_EQ(logLines().count(QStringLiteral(" Error when key pressed in list. Sub : lvwGeneral_KeyDown")), 1)
        << logText().toStdString();
    EXPECT_EQ(logLines().count(QStringLiteral(" Error while loading listitem for editing. Sub : lvwGeneral_DblClick")), 0);
}
