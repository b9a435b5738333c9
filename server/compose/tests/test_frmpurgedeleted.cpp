#include "CleanupFixture.h"

#include "server/compose/MessageGrid.h"
#include "server/compose/frmPurgeDeleted.h"
#include "testing/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

const QString PurgeError = QStringLiteral("Error occured while purging deleted data");
const QString ShowError = QStringLiteral("Error occured while showing deleted data");

class FrmPurgeDeletedTest : public CleanupFixture
{
protected:
    void SetUp() override
    {
        CleanupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // an old processor row holding the composer's origin code
        db->exec(QStringLiteral("DROP TRIGGER TR_SMS_SERVICE_SKIP_ORIGIN_IDS"));
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, DELETED) VALUES (1, 'admin', 0), (12, 'olduser', 1), (13, 'another', 1)"));
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED) VALUES (3, 'OldModem', 'P', 1), "
                                "(4, 'Weird', 'X', 1), (5, 'Live', 'S', 0)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVICE (ID, NAME, DELETED, OUT_ACCOUNT_ID) VALUES (20, 'Lottery', 1, 5), "
                                "(9999, 'Legacy', 1, 5), (21, 'Weather', 0, 3)"));
        db->exec(QStringLiteral("INSERT INTO SMS_RULES (ID, NAME, PRIORITY, DELETED) VALUES (4, 'Old rule', 1, 1), (5, 'Live rule', 2, 0)"));
        db->exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, OUT_ACCOUNT_ID) VALUES (1, 'Nightly', 3)"));
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ID, USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TEXT, MESSAGE_STATUS) VALUES "
                                "(1, 12, 5, 9999, 'by the old user', 3), (2, 1, 3, 9999, 'through the old modem', 2), "
                                "(3, 1, 3, 9998, 'rule reply', 0), (4, 1, 5, 20, 'lottery result', 3), "
                                "(5, 1, 5, 20, 'lottery result 2', 3), (6, 1, 5, 9999, 'composer', 0), "
                                "(7, 1, 5, 9997, 'job', 0), (8, 1, 5, 21, 'weather', 0), (9, 1, 3, 9999, 'more through it', 0), "
                                "(10, 1, 3, 9999, 'and more', 0), (11, 1, 3, 9999, 'still more', 0)"));
        db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (ID, ACCOUNT_ID, USER_ID, MESSAGE_FROM, MESSAGE_TEXT, RULESTAT, AGENTSTAT, "
                                "RECEIVE_DATE, RECEIVE_TIME) VALUES (1, 3, NULL, '4917001', 'STOP', 2, 2, '2024-03-01', '08:00:00'), "
                                "(2, 5, NULL, '4917002', 'INFO', 0, 0, '2024-03-01', '08:00:00')"));
        db->exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (12, 5), (1, 3), (1, 5)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (20, 5), (21, 3), (9999, 5)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (20, 'LOTTO'), (21, 'WEATHER'), (9999, 'OLD')"));
        db->exec(QStringLiteral("INSERT INTO SMS_USERMESSAGE (USER_ID, ACCOUNT_ID, MESSAGE_TEXT) VALUES (12, 3, 'inbox row')"));
    }

    static QStringList entries(const frmPurgeDeleted &form, int column = 0)
    {
        QStringList out;
        for (int i = 0; i < form.lvwDataToPurge->topLevelItemCount(); ++i)
            out << form.lvwDataToPurge->topLevelItem(i)->text(column);
        return out;
    }

    static void choose(frmPurgeDeleted &form, int kind, const QString &name)
    {
        form.OptPurgeWhat->button(kind)->click();
        for (int i = 0; i < form.lvwDataToPurge->topLevelItemCount(); ++i) {
            if (form.lvwDataToPurge->topLevelItem(i)->text(0) == name)
                form.lvwDataToPurge->setCurrentItem(form.lvwDataToPurge->topLevelItem(i));
        }
    }

    static void preview(frmPurgeDeleted &form)
    {
        form.cmdShowData->click();
        form.waitForPreviews();
    }

    static QStringList ids(MessageGrid &grid)
    {
        QStringList out;
        for (int row = 0; row < grid.shown().rowCount(); ++row)
            out << grid.shown().value(row, "ID").toString();
        return out;
    }

    // Row counts of every table a purge may touch.
    QList<int> tableRows() const
    {
        QList<int> out;
        for (const char *table : {"SMS_MESSAGE_POOL", "SMS_MESSAGE_POOL_IN", "SMS_USERACCOUNT", "SMS_SERVICEACCOUNT",
                                  "SMS_SERVICECOMMANDS", "SMS_USERS", "SMS_ACCOUNT", "SMS_SERVICE", "SMS_RULES",
                                  "SMS_JOBS", "SMS_USERMESSAGE"})
            out << rows(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return out;
    }
};

} // namespace

TEST_F(FrmPurgeDeletedTest, KindsListsAndGrids)
{
    frmPurgeDeleted form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Database Cleanup - Deleted Data"));
    EXPECT_EQ(form.size(), QSize(888, 544));
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form.OptPurgeWhat->checkedId(), 0);
    EXPECT_EQ(entries(form), (QStringList{"another", "olduser"}));
    EXPECT_EQ(form.lvwDataToPurge->headerItem()->text(0), QStringLiteral("NAME"));
    EXPECT_EQ(form.lvwDataToPurge->currentItem()->text(0), QStringLiteral("another"));
    EXPECT_EQ(form.cmdDelete->text(), QStringLiteral("&Purge selected User and all associated data"));
    EXPECT_TRUE(form.lblOutgoingCount->text().isEmpty());
    EXPECT_TRUE(form.lblDataFetch->isHidden());

    form.OptPurgeWhat->button(1)->click();
    EXPECT_EQ(entries(form), (QStringList{"OldModem", "Weird"}));
    EXPECT_EQ(entries(form, 1), (QStringList{"GSM", ""}));
    EXPECT_EQ(form.lvwDataToPurge->headerItem()->text(1), QStringLiteral("Type"));
    EXPECT_EQ(form.lvwDataToPurge->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("AC3"));
    EXPECT_EQ(form.cmdDelete->text(), QStringLiteral("&Purge selected Connection and all associated data"));

    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const struct {
        int option;
        bool outgoing;
        bool incoming;
        QStringList names;
    } kinds[] = {{2, true, false, {"Legacy", "Lottery"}}, {3, false, false, {"Old rule"}}, {0, true, true, {"another", "olduser"}}};
    for (const auto &k : kinds) {
        form.OptPurgeWhat->button(k.option)->click();
        EXPECT_EQ(entries(form), k.names) << k.option;
        EXPECT_EQ(form.vsfOutgoing->isEnabled(), k.outgoing) << k.option;
        EXPECT_EQ(form.vsfIncoming->isEnabled(), k.incoming) << k.option;
        EXPECT_EQ(form.vsfOutgoing->palette().color(QPalette::Base), k.outgoing ? window : face);
        EXPECT_EQ(form.vsfIncoming->palette().color(QPalette::Base), k.incoming ? window : face);
    }

    // rules show nothing; no deleted record of a kind: the buttons do nothing
    choose(form, 3, "Old rule");
    preview(form);
    EXPECT_EQ(RuntimeState::instance().CurrentNodeType, QStringLiteral("RU"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QStringLiteral("4"));
    EXPECT_TRUE(form.lblOutgoingCount->text().isEmpty());
    db->exec(QStringLiteral("UPDATE SMS_RULES SET DELETED = 0"));
    form.OptPurgeWhat->button(3)->click();
    EXPECT_EQ(form.lvwDataToPurge->topLevelItemCount(), 0);
    EXPECT_EQ(form.lvwDataToPurge->currentItem(), nullptr);
    form.cmdShowData->click();
    form.cmdDelete->click();
    EXPECT_TRUE(sink->calls().isEmpty());
    EXPECT_EQ(log(), QString());
}

TEST_F(FrmPurgeDeletedTest, PreviewsTheMessagesOfTheChosenRecord)
{
    frmPurgeDeleted form;
    form.show();
    choose(form, 1, "OldModem");
    preview(form);
    EXPECT_EQ(RuntimeState::instance().CurrentNodeType, QStringLiteral("AC"));
    EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QStringLiteral("3"));
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("5 Outgoing Message(s) found"));
    EXPECT_EQ(form.lblIncomingCount->text(), QStringLiteral("1 Incoming Message(s) found"));
    EXPECT_EQ(ids(form.outgoing()), (QStringList{"2", "3", "9", "10", "11"}));
    EXPECT_EQ(ids(form.incoming()), (QStringList{"1"}));
    EXPECT_EQ(form.outgoing().rows().columnCount(), 28);
    EXPECT_EQ(form.incoming().rows().columnCount(), 12);
    EXPECT_EQ(form.outgoing().shown().value(0, "ACCOUNTNAME").toString(), QStringLiteral("OldModem"));
    EXPECT_EQ(form.outgoing().shown().value(0, "MESSAGE_STATUSTEXT").toString(), QStringLiteral("Failed"));
    EXPECT_EQ(form.incoming().shown().value(0, "RULESTAT").toString(), QStringLiteral("Rule Processed"));
    EXPECT_TRUE(form.pbrOutgoing->isHidden());
    EXPECT_TRUE(form.pgrDataFetch->isHidden());
    EXPECT_TRUE(form.lblDataFetch->isHidden());
    EXPECT_EQ(form.sortState(), (ConsoleGrid::SortState{"ID", 1}));
    EXPECT_EQ(form.vsfOutgoing->horizontalHeader()->sortIndicatorSection(), 1);
    // Both previews show their captions and texts whole.
    for (QTableView *grid : {form.vsfOutgoing, form.vsfIncoming}) {
        const QAbstractItemView &view = *grid;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            EXPECT_GE(grid->columnWidth(c), view.sizeHintForColumn(c)) << c;
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
        }
    }

    // a sort asked ascending on the Id column right after completion runs descending
    form.vsfOutgoing->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(form.sortState(), (ConsoleGrid::SortState{"ID", 2}));
    EXPECT_EQ(ids(form.outgoing()), (QStringList{"11", "10", "9", "3", "2"}));
    EXPECT_EQ(form.vsfOutgoing->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    form.vsfOutgoing->horizontalHeader()->sectionClicked(8);
    EXPECT_EQ(form.sortState(), (ConsoleGrid::SortState{"MESSAGE_TEXT", 1}));

    // a user: the incoming preview by USER_ID finds none
    choose(form, 0, "olduser");
    preview(form);
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("1 Outgoing Message(s) found"));
    EXPECT_EQ(form.lblIncomingCount->text(), QStringLiteral("No Incoming Message(s) found"));
    EXPECT_EQ(ids(form.outgoing()), (QStringList{"1"}));
    EXPECT_TRUE(ids(form.incoming()).isEmpty());
    EXPECT_EQ(form.vsfIncoming->horizontalHeader()->sortIndicatorSection(), 1); // the completion's Id mark

    // a keyword processor: exactly its AGENT_ID rows, none for an origin code
    choose(form, 2, "Lottery");
    preview(form);
    EXPECT_EQ(ids(form.outgoing()), (QStringList{"4", "5"}));
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("2 Outgoing Message(s) found"));
    EXPECT_TRUE(form.lblIncomingCount->text().isEmpty());
    choose(form, 2, "Legacy");
    preview(form);
    EXPECT_TRUE(ids(form.outgoing()).isEmpty());
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("No Outgoing Message(s) found"));
    EXPECT_EQ(form.outgoing().rows().columnCount(), 28);
    EXPECT_TRUE(sink->calls().isEmpty());

    QCoreApplication::processEvents();
    choose(form, 1, "OldModem");
    preview(form);
    QCoreApplication::processEvents();
    EXPECT_FALSE(saveScreenshot(form, QStringLiteral("frmPurgeDeleted")).isEmpty());
}

TEST_F(FrmPurgeDeletedTest, AFailingPreviewIsLoggedWithoutABox)
{
    RuntimeState::instance().ServerDBType = QStringLiteral("FOXPRO"); // no listing text
    frmPurgeDeleted form;
    choose(form, 1, "OldModem");
    preview(form);
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("5 Outgoing Message(s) found"));
    EXPECT_TRUE(log().contains(ShowError + QStringLiteral("\nError Date/Time"))) << log().toStdString();
    EXPECT_TRUE(sink->calls().isEmpty());
    EXPECT_TRUE(form.pbrOutgoing->isHidden());

    // a failing count stops before the second preview
    RuntimeState::instance().ServerDBType = QStringLiteral("MYSQL");
    db->exec(QStringLiteral("DROP TABLE SMS_MESSAGE_POOL"));
    preview(form);
    EXPECT_EQ(form.lblIncomingCount->text(), QStringLiteral("1 Incoming Message(s) found")); // not run again
    EXPECT_EQ(log().count(ShowError + QStringLiteral("\nError Date/Time")), 3); // both listings, then the count
    EXPECT_TRUE(sink->calls().isEmpty());
}

TEST_F(FrmPurgeDeletedTest, EachKindPurgesExactlyItsRows)
{
    // table rows after the purge, in the order of tableRows()
    const QList<int> before = tableRows();
    const struct {
        int option;
        const char *name;
        const char *question;
        QList<int> after;
    } cases[] = {
        {0, "olduser", "Are you sure you want to purge user 'olduser' ?", {10, 2, 2, 3, 3, 2, 3, 3, 2, 1, 1}},
        {1, "OldModem", "Are you sure you want to purge Connection 'OldModem' ?", {6, 1, 2, 2, 3, 3, 2, 3, 2, 1, 1}},
        {2, "Lottery", "Are you sure you want to purge service 'Lottery' ?", {9, 2, 3, 2, 2, 3, 3, 2, 2, 1, 1}},
        {2, "Legacy", "Are you sure you want to purge service 'Legacy' ?", {11, 2, 3, 2, 2, 3, 3, 2, 2, 1, 1}},
        {3, "Old rule", "Are you sure you want to purge rule 'Old rule' ?", {11, 2, 3, 3, 3, 3, 3, 3, 1, 1, 1}},
    };
    ASSERT_EQ(before, (QList<int>{11, 2, 3, 3, 3, 3, 3, 3, 2, 1, 1}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // fresh rows for each case
        db->truncateAll();
        TearDown();
        SetUp();
        frmPurgeDeleted form;
        choose(form, c.option, c.name);
        const int entriesBefore = form.lvwDataToPurge->topLevelItemCount();
        if (c.option != 3)
            preview(form);

        sink->enqueueResult(MessageSink::No);
        form.cmdDelete->click();
        EXPECT_EQ(tableRows(), before);
        EXPECT_EQ(sink->lastCall().text, QString::fromLatin1(c.question));
        EXPECT_EQ(sink->lastCall().style, int(MessageSink::YesNo));

        sink->enqueueResult(MessageSink::Yes);
        form.cmdDelete->click();
        EXPECT_EQ(tableRows(), c.after);
        EXPECT_EQ(sink->callCount(), 2);
        EXPECT_EQ(form.lvwDataToPurge->topLevelItemCount(), entriesBefore - 1);
        EXPECT_FALSE(entries(form).contains(c.name));
        EXPECT_TRUE(form.lvwDataToPurge->selectedItems().isEmpty());
        EXPECT_TRUE(form.lblOutgoingCount->text().isEmpty());
        EXPECT_TRUE(form.lblIncomingCount->text().isEmpty());
        EXPECT_EQ(form.outgoing().shown().rowCount(), 0);
        EXPECT_EQ(form.outgoing().rows().columnCount(), 28);
        EXPECT_EQ(form.incoming().rows().columnCount(), 12);
        EXPECT_EQ(log(), QString());
    }
    // the composer's rows stay with the old processor's purge; jobs and processors naming the connection stay
    EXPECT_EQ(rows("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = 9999"), 6);
}

TEST_F(FrmPurgeDeletedTest, AFailedPurgeLeavesEverythingAndShowsTheBox)
{
    frmPurgeDeleted form;
    choose(form, 1, "OldModem");
    preview(form);
    const QList<int> before = tableRows();
    db->exec(QStringLiteral("CREATE TRIGGER TR_TEST_REFUSE BEFORE DELETE ON SMS_USERACCOUNT FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'"));
    sink->enqueueResult(MessageSink::Yes);
    form.cmdDelete->click();
    EXPECT_EQ(tableRows(), before);
    ASSERT_EQ(sink->callCount(), 2);
    EXPECT_EQ(sink->lastCall().text, PurgeError);
    EXPECT_TRUE(log().contains(PurgeError + QStringLiteral("\nError Date/Time")));
    EXPECT_TRUE(log().contains(QStringLiteral("refused by the test")));
    EXPECT_EQ(entries(form), (QStringList{"OldModem", "Weird"}));
    EXPECT_EQ(form.lblOutgoingCount->text(), QStringLiteral("5 Outgoing Message(s) found"));
    EXPECT_EQ(form.outgoing().shown().rowCount(), 5);
}
