#include "CleanupFixture.h"

#include "server/compose/MessageGrid.h"
#include "server/compose/MessageSelection.h"
#include "server/compose/frmPurgeOld.h"
#include "testing/Screenshot.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

constexpr int DeleteQuestionStyle = MessageSink::YesNo | MessageSink::Question | MessageSink::DefaultButton2;
const QString DeleteQuestion = QStringLiteral("Are you sure you want to delete the selected messages?");
const QString FetchError = QStringLiteral("Error occured while fetching messages. Sub: FetchMessages()");
const QString DeleteError = QStringLiteral("Error occured while deleting messaged.Sub:cmdDelete_Click()");

class FrmPurgeOldTest : public CleanupFixture
{
protected:
    void SetUp() override
    {
        CleanupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE) VALUES (3, 'Modem', 'P')"));
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME) VALUES (1, 'admin', 'Administrator')"));
        for (int id = 1; id <= 10; ++id)
            db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ID, ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                                    "SENDER_ADDRESS, CREATE_DATE, CREATE_TIME, MESSAGE_STATUS) VALUES "
                                    "(?, 3, 1, 9999, ?, ?, '100', '2024-03-01', '08:00:00', ?)"),
                     {id, QStringLiteral("49170%1").arg(id), QStringLiteral("Message number %1").arg(id), id % 4});
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (ID, ACCOUNT_ID, MESSAGE_FROM, MESSAGE_TO, MESSAGE_TEXT, "
                                "RECEIVE_DATE, RECEIVE_TIME) VALUES (1, 3, '4917001', '100', 'STOP', '2024-03-01', '09:00:00'), "
                                "(2, 3, '4917002', '100', 'INFO', '2024-03-01', '09:05:00')"));
    }

    // A clean-up window over the filter's statements, its fetch run to the end.
    std::unique_ptr<frmPurgeOld> open(const MessageSelection::Choices &choices)
    {
        const auto s = MessageSelection::build(choices);
        auto form = std::make_unique<frmPurgeOld>();
        form->setProperty("Incoming", choices.incoming);
        form->setProperty("FinalSQL", s.listSql);
        form->setProperty("countSQL", s.countSql);
        form->setProperty("Values", s.values);
        form->show();
        fetch(*form);
        return form;
    }

    static void fetch(frmPurgeOld &form)
    {
        form.tmrFetchData.stop();
        form.FetchMessages();
        form.waitForFetch();
    }

    static MessageSelection::Choices all(bool incoming = false)
    {
        MessageSelection::Choices c;
        c.dbType = QStringLiteral("MYSQL");
        c.incoming = incoming;
        return c;
    }

    static QStringList shownIds(frmPurgeOld &form)
    {
        QStringList ids;
        MessageRows &shown = form.grid().shown();
        for (int row = 0; row < shown.rowCount(); ++row)
            ids << shown.value(row, QStringLiteral("ID")).toString();
        return ids;
    }

    static void markId(frmPurgeOld &form, int id)
    {
        MessageRows &shown = form.grid().shown();
        for (int row = 0; row < shown.rowCount(); ++row) {
            if (shown.value(row, QStringLiteral("ID")).toInt() == id)
                shown.setMarked(row, true);
        }
    }
};

} // namespace

namespace {

// Every shown column holds its caption and its longest text.
void expectColumnsShowTheirContent(QTableView &view)
{
    QHeaderView *header = view.horizontalHeader();
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = view.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << caption.toStdString();
        int longest = 0;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            longest = std::max(longest, view.fontMetrics().horizontalAdvance(view.model()->index(row, c).data().toString()));
        EXPECT_GT(header->sectionSize(c), longest) << caption.toStdString();
    }
}

} // namespace

TEST_F(FrmPurgeOldTest, ListsTheSelectionLaidOutAndSortedById)
{
    auto form = open(all());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Database Cleanup - Old Messages"));
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 10"));
    EXPECT_TRUE(form->pgrDataFetch->isHidden());
    EXPECT_EQ(form->pgrDataFetch->value(), 10);
    RowSetModel &rows = form->grid().rows();
    EXPECT_EQ(rows.columnCount(), 28);
    EXPECT_EQ(shownIds(*form), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"})); // numbers, not texts
    EXPECT_EQ(form->sortState(), (ConsoleGrid::SortState{"ID", 1}));
    QHeaderView *header = form->vsfReport->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), rows.columnOf("ID"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(form->grid().shown().value(0, "MESSAGE_STATUSTEXT").toString(), QStringLiteral("Ack Pending"));
    EXPECT_EQ(form->grid().shown().value(0, "ACCOUNTNAME").toString(), QStringLiteral("Modem"));
    expectColumnsShowTheirContent(*form->vsfReport);

    // the Id header asked again reverses, another column starts ascending
    header->sectionClicked(rows.columnOf("ID"));
    EXPECT_EQ(form->sortState(), (ConsoleGrid::SortState{"ID", 2}));
    EXPECT_EQ(shownIds(*form).first(), QStringLiteral("10"));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    header->sectionClicked(rows.columnOf("MESSAGE_TEXT"));
    EXPECT_EQ(form->sortState(), (ConsoleGrid::SortState{"MESSAGE_TEXT", 1}));

    // incoming: its 12 columns from the incoming table
    auto incoming = open(all(true));
    EXPECT_EQ(incoming->grid().rows().columnCount(), 12);
    EXPECT_EQ(shownIds(*incoming), (QStringList{"1", "2"}));
    EXPECT_EQ(incoming->grid().shown().value(0, "MESSAGE_TEXT").toString(), QStringLiteral("STOP"));
    expectColumnsShowTheirContent(*incoming->vsfReport);
}

TEST_F(FrmPurgeOldTest, NothingFoundHidesTheBarAndKeepsTheLabel)
{
    auto c = all();
    c.word = QStringLiteral("no such text");
    auto form = open(c);
    EXPECT_EQ(form->lblMessageCount->text(), QString()); // empty the first time
    EXPECT_TRUE(form->pgrDataFetch->isHidden());
    EXPECT_EQ(form->grid().shown().rowCount(), 0);
    EXPECT_EQ(form->grid().rows().columnCount(), 28);

    const auto everything = MessageSelection::build(all());
    form->setProperty("FinalSQL", everything.listSql);
    form->setProperty("countSQL", everything.countSql);
    form->setProperty("Values", everything.values);
    fetch(*form);
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 10"));

    const auto none = MessageSelection::build(c);
    form->setProperty("FinalSQL", none.listSql);
    form->setProperty("countSQL", none.countSql);
    form->setProperty("Values", none.values);
    fetch(*form);
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 10"));
    EXPECT_EQ(form->grid().shown().rowCount(), 0);
    EXPECT_TRUE(sink->calls().isEmpty());
}

TEST_F(FrmPurgeOldTest, DeletesExactlyTheMarkedRowsInOneGo)
{
    auto form = open(all());

    // nothing marked: no question, nothing deleted
    form->cmdDelete->click();
    EXPECT_TRUE(sink->calls().isEmpty());

    // marks by a click on the mark column, the space bar and Mark All / Unmark All
    form->cmdMarkAll->click();
    EXPECT_TRUE(form->grid().shown().isMarked(9));
    form->cmdUnmarkAll->click();
    EXPECT_FALSE(form->grid().shown().isMarked(9));
    QTableView *grid = form->vsfReport;
    const int mark = form->grid().rows().columnOf(RowSetModel::MarkKey);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(form->grid().shown().index(1, mark)).center());
    EXPECT_TRUE(form->grid().shown().isMarked(1));
    grid->setCurrentIndex(form->grid().shown().index(4, 3));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(form->grid().shown().isMarked(4));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(form->grid().shown().isMarked(4));
    QTest::keyClick(grid, Qt::Key_Space);
    markId(*form, 9);

    // No keeps everything and shows no deletion going on
    sink->enqueueResult(MessageSink::No);
    form->cmdDelete->click();
    ASSERT_EQ(sink->callCount(), 1);
    EXPECT_EQ(sink->lastCall().text, DeleteQuestion);
    EXPECT_EQ(sink->lastCall().style, DeleteQuestionStyle);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"), 10);
    EXPECT_TRUE(form->pgrDataFetch->isHidden());
    EXPECT_TRUE(form->lblDataFetch->isHidden());

    sink->enqueueResult(MessageSink::Yes);
    form->cmdDelete->click();
    EXPECT_EQ(sink->callCount(), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"), 7);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ID IN (2, 5, 9)"), 0);
    EXPECT_EQ(shownIds(*form), (QStringList{"1", "3", "4", "6", "7", "8", "10"}));
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 7"));
    EXPECT_EQ(form->messageCount(), 7);
    EXPECT_TRUE(form->pgrDataFetch->isHidden());
    EXPECT_TRUE(form->lblDataFetch->isHidden());
    EXPECT_TRUE(form->cmdDelete->isEnabled());

    // Refresh shows the selection again without them, through the timer
    form->cmdShowData->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->tmrFetchData.isActive(); }));
    form->waitForFetch();
    EXPECT_EQ(shownIds(*form), (QStringList{"1", "3", "4", "6", "7", "8", "10"}));
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 7"));
}

TEST_F(FrmPurgeOldTest, RowsBeyondTheCountAreListedAndDeletedWhenMarked)
{
    // the count taken before two more rows came in
    auto form = std::make_unique<frmPurgeOld>();
    const auto s = MessageSelection::build(all());
    form->setProperty("FinalSQL", s.listSql);
    form->setProperty("countSQL", QStringLiteral("SELECT COUNT(1) - 2 FROM SMS_MESSAGE_POOL "));
    form->show();
    fetch(*form);
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 8"));
    EXPECT_EQ(form->grid().shown().rowCount(), 10);
    EXPECT_EQ(form->pgrDataFetch->maximum(), 8);
    EXPECT_EQ(form->pgrDataFetch->value(), 8); // held at its maximum

    markId(*form, 9);
    markId(*form, 10);
    sink->enqueueResult(MessageSink::Yes);
    form->cmdDelete->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ID >= 9"), 0);
    EXPECT_EQ(form->grid().shown().rowCount(), 8);
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 6"));
}

TEST_F(FrmPurgeOldTest, DeleteWhileRowsArriveTakesTheRowsMarkedAtThePress)
{
    for (int id = 11; id <= 400; ++id)
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ID, MESSAGE_TEXT) VALUES (?, 'bulk')"), {id});
    auto form = std::make_unique<frmPurgeOld>();
    const auto s = MessageSelection::build(all());
    form->setProperty("FinalSQL", s.listSql);
    form->setProperty("countSQL", s.countSql);
    form->show();
    form->tmrFetchData.stop();
    form->FetchMessages();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->grid().shown().rowCount() > 0; }));

    QSet<int> marked;
    MessageRows &shown = form->grid().shown();
    for (int row = 0; row < shown.rowCount(); ++row) {
        shown.setMarked(row, true);
        marked << shown.value(row, "ID").toInt();
    }
    sink->enqueueResult(MessageSink::Yes);
    form->cmdDelete->click();
    form->waitForFetch();

    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"), 400 - marked.size());
    EXPECT_EQ(shown.rowCount(), 400 - marked.size());
    for (int row = 0; row < shown.rowCount(); ++row) {
        EXPECT_FALSE(marked.contains(shown.value(row, "ID").toInt()));
        EXPECT_FALSE(shown.isMarked(row));
    }
    EXPECT_EQ(form->messageCount(), 400 - marked.size());
}

TEST_F(FrmPurgeOldTest, AFailedDeleteLeavesEveryRowAndShowsTheBox)
{
    auto form = open(all());
    db->exec(QStringLiteral("CREATE TRIGGER TR_TEST_REFUSE BEFORE DELETE ON SMS_MESSAGE_POOL FOR EACH ROW "
                            "BEGIN IF OLD.ID = 3 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'; END IF; END"));
    markId(*form, 2);
    markId(*form, 3);
    markId(*form, 4);
    sink->enqueueResult(MessageSink::Yes);
    form->cmdDelete->click();
    ASSERT_EQ(sink->callCount(), 2);
    EXPECT_EQ(sink->lastCall().text, DeleteError);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"), 10);
    EXPECT_EQ(form->grid().shown().rowCount(), 10);
    EXPECT_EQ(form->lblMessageCount->text(), QStringLiteral("Total messages found 10"));
    EXPECT_TRUE(form->pgrDataFetch->isHidden());
    EXPECT_TRUE(form->lblDataFetch->isHidden());
    EXPECT_TRUE(log().contains(DeleteError + QStringLiteral("\nError Date/Time"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("refused by the test")));
}

TEST_F(FrmPurgeOldTest, IncomingNamesTheTableDeletedFrom)
{
    // an outgoing listing with Incoming set deletes from the received messages
    auto form = open(all());
    form->setProperty("Incoming", true);
    markId(*form, 1);
    sink->enqueueResult(MessageSink::Yes);
    form->cmdDelete->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE ID = 1"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ID = 1"), 1);

    auto outgoing = open(all(true));
    outgoing->setProperty("Incoming", false);
    markId(*outgoing, 2);
    sink->enqueueResult(MessageSink::Yes);
    outgoing->cmdDelete->click();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ID = 2"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE ID = 2"), 1);
}

TEST_F(FrmPurgeOldTest, FailingStatementsShowTheirTextAndLeaveTheGridEmpty)
{
    const auto s = MessageSelection::build(all());
    const struct {
        const char *name;
        QString countSql;
        QString listSql;
    } cases[] = {
        {"count", QStringLiteral("SELECT COUNT(1) FROM NO_SUCH_TABLE"), s.listSql},
        {"listing", s.countSql, QStringLiteral("SELECT * FROM NO_SUCH_TABLE")},
        {"unknown dialect", s.countSql, MessageSelection::build([] { auto c = all(); c.dbType = "FOXPRO"; return c; }()).listSql},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sink->clear();
        frmPurgeOld form;
        form.setProperty("FinalSQL", c.listSql);
        form.setProperty("countSQL", c.countSql);
        form.show();
        fetch(form);
        ASSERT_EQ(sink->callCount(), 1);
        EXPECT_EQ(sink->lastCall().text, FetchError);
        EXPECT_TRUE(form.pgrDataFetch->isHidden());
        EXPECT_EQ(form.grid().shown().rowCount(), 0);
        EXPECT_EQ(form.grid().rows().columnCount(), 28);
    }
    EXPECT_EQ(log().count(FetchError + QStringLiteral("\nError Date/Time")), 3) << log().toStdString();
}

TEST_F(FrmPurgeOldTest, Screenshot)
{
    auto form = open(all());
    markId(*form, 2);
    markId(*form, 5);
    form->resize(1100, 420);
    QCoreApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(*form, QStringLiteral("frmPurgeOld")).isEmpty());
    form->vsfReport->horizontalScrollBar()->setValue(form->vsfReport->horizontalScrollBar()->maximum() * 2 / 3);
    EXPECT_FALSE(saveScreenshot(*form, QStringLiteral("frmPurgeOld-dates")).isEmpty());
}
