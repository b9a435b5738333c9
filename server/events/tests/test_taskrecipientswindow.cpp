#include "EventsWindowFixture.h"

#include "addressbook/ContactBrowser.h"
#include "addressbook/clsMain.h"
#include "addressbook/frmSelectRecipients.h"
#include "platform/com/ComRegistry.h"
#include "server/events/frmRemoteEventTask.h"

#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

QStringList people(const QTreeWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        out << QStringList{item->text(0), item->text(1), item->text(2), item->text(3), item->text(4), item->text(5)}.join('|');
    }
    return out;
}

} // namespace

class TaskRecipientsWindowTest : public EventsWindowFixture
{
protected:
    void SetUp() override
    {
        EventsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        clsMain::registerClass();
        db().exec("INSERT INTO SMS_ABFOLDERS (ID, TYPE, NAME, PARENTFOLDERID, USER_ID) VALUES (1, 'S', 'Office', 0, 0)");
        db().exec("INSERT INTO SMS_ABCONTACTS (ID, USER_ID, FOLDER_ID, FNAME, LNAME, MOBILENO) VALUES "
                  "(7, 0, 1, 'Ann', 'Lee', '447700900001')");
        db().exec("INSERT INTO SMS_ABGROUPS (ID, NAME, FOLDER_ID, USER_ID) VALUES (3, 'Team', 1, 0)");
        state().CurrentNodeType = "RE";
        state().CurrentNodeID = "4";
    }
    void TearDown() override
    {
        ComRegistry::unregisterClass(QString::fromLatin1(clsMain::ProgID));
        EventsWindowFixture::TearDown();
    }

    // Opens the editor, presses "From Address Book" (twice when asked) with
    // the picker driven by `pick`, and gives the recipient list.
    QStringList pressAddressBook(std::function<void(frmSelectRecipients &)> pick, int presses = 1)
    {
        QStringList shown;
        bool removeEnabled = false;
        whenShown<frmRemoteEventTask>([&](frmRemoteEventTask &w) {
            for (int i = 0; i < presses; ++i) {
                if (pick)
                    whenShown<frmSelectRecipients>(pick);
                w.cmdAddressBook->click();
            }
            shown = people(*w.lvwPeople);
            removeEnabled = w.cmdRemove->isEnabled() && w.cmdClear->isEnabled();
            w.cmdCancel->click();
        });
        commands->AddRecord("RE");
        EXPECT_EQ(removeEnabled, !shown.isEmpty());
        return shown;
    }
    QStringList recipientLog() const
    {
        QStringList lines;
        for (const QString &line : logLines()) {
            if (line.contains("Task Recipient") || line.contains("Could not load AddressBook"))
                lines << line;
        }
        return lines;
    }
};

TEST_F(TaskRecipientsWindowTest, PicksFromTheAddressBookAreAddedOnce)
{
    auto pick = [](frmSelectRecipients &picker) {
        auto *tree = picker.findChild<QTreeWidget *>("tvwFolders");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == "SFLD1")
                tree->setCurrentItem(*it);
        }
        picker.browser().waitForListing();
        auto *grid = picker.findChild<QTableView *>("vsfContacts");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        picker.findChild<QPushButton *>("cmdSelect")->click();
        picker.findChild<QPushButton *>("cmdOK")->click();
    };
    const QStringList shown = pressAddressBook(pick, 2);
    EXPECT_EQ(shown.size(), 2) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("    Ann Lee|Shared Contact|S|7||SC7")) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("    Team|Shared Contact Group|S||3|SG3")) << shown.join("\n").toStdString();
    EXPECT_TRUE(recipientLog().isEmpty());
}

TEST_F(TaskRecipientsWindowTest, CancelAddsNothingAndLogsNothing)
{
    EXPECT_TRUE(pressAddressBook([](frmSelectRecipients &picker) { picker.reject(); }).isEmpty());
    EXPECT_TRUE(recipientLog().isEmpty());
}

TEST_F(TaskRecipientsWindowTest, RefusedUserIsLogged)
{
    db().exec("UPDATE SMS_USERS SET DISABLED = 1 WHERE ID = 2");
    EXPECT_TRUE(pressAddressBook(nullptr).isEmpty());
    EXPECT_EQ(boxTexts(), QStringList{"User has been either deleted or disabled"});
    EXPECT_EQ(recipientLog(), QStringList{"Task Recipient selection failed."});
}

TEST_F(TaskRecipientsWindowTest, AddressBookWithoutDatabaseIsLogged)
{
    state().ServerDBString = "Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=x;UID=x;PWD=x;PORT=1;OPTION=3";
    whenShown<frmRemoteEventTask>([](frmRemoteEventTask &w) {
        w.cmdAddressBook->click();
        w.cmdCancel->click();
    });
    ConsoleWindows::showModal("frmRemoteEventTask", {{"EventCode", "4"}, {"TaskCode", ""}}, console);
    EXPECT_EQ(recipientLog(), QStringList{"Could not load AddressBook. Init() failed."});
}
