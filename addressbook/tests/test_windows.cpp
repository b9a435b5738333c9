#include "AddressBookFixture.h"
#include "ModalDriver.h"

#include "addressbook/ContactBrowser.h"
#include "addressbook/ContactRules.h"
#include "addressbook/clsMain.h"
#include "addressbook/frmAddressBook.h"
#include "addressbook/frmContact.h"
#include "addressbook/frmSelectRecipients.h"
#include "platform/db/DbConnection.h"
#include "testing/Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// The tree as "key<parent key" lines, in order.
QStringList treeOf(QTreeWidget &tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        lines << item->data(0, Qt::UserRole).toString() + u'<'
                     + (item->parent() ? item->parent()->data(0, Qt::UserRole).toString() : QString());
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return lines;
}

QTreeWidgetItem *nodeOf(QTreeWidget &tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    }
    return nullptr;
}

class AddressBookWindowsTest : public LoadedAddressBookTest
{
protected:
    // Selects the node and waits for its rows.
    void open(QWidget &window, ContactBrowser &browser, const QString &treeName, const QString &key)
    {
        auto *tree = window.findChild<QTreeWidget *>(treeName);
        ASSERT_NE(tree, nullptr);
        QTreeWidgetItem *item = nodeOf(*tree, key);
        ASSERT_NE(item, nullptr) << key.toStdString();
        tree->setCurrentItem(item);
        browser.waitForListing();
    }

    // Selects the grid rows whose name is one of `names`.
    void selectRows(QWidget &window, const QStringList &names)
    {
        auto *grid = window.findChild<QTableView *>(QStringLiteral("vsfContacts"));
        ASSERT_NE(grid, nullptr);
        grid->clearSelection();
        const int nameColumn = 2;
        int found = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QString name = grid->model()->index(row, nameColumn).data().toString().simplified();
            if (names.contains(name)) {
                grid->selectionModel()->select(grid->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                ++found;
            }
        }
        ASSERT_EQ(found, names.size()) << names.join(u',').toStdString();
    }

    void click(QWidget &window, const char *name)
    {
        auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    bool enabled(frmAddressBook &window, const char *name) { return window.command(QString::fromLatin1(name))->isEnabled(); }

    int mapRows(int groupId) { return count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?", {groupId}); }

    // Picks in a modal picker: contacts by node and name, then OK.
    static void pick(QDialog &dialog, const QList<std::pair<QString, QStringList>> &picks, AddressBookWindowsTest *test)
    {
        auto &picker = static_cast<frmSelectRecipients &>(dialog);
        for (const auto &[key, names] : picks) {
            test->open(picker, picker.browser(), QStringLiteral("tvwFolders"), key);
            test->selectRows(picker, names);
            test->click(picker, "cmdSelect");
        }
        test->click(picker, "cmdOK");
    }
};

TEST_F(AddressBookWindowsTest, PickerTreeByMode)
{
    const QString staff = QStringLiteral("SFLD%1").arg(ids.staff), sales = QStringLiteral("SFLD%1").arg(ids.sales);
    const QString erp = QStringLiteral("RFLD%1").arg(ids.customers);
    const QString everyone = QStringLiteral("SHGR%1").arg(ids.everyone), team = QStringLiteral("SHGR%1").arg(ids.staffTeam);
    // A group in a folder that is gone shows at the top level, logged.
    const int lost = insert("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID) VALUES ('Lost', 99)", {});
    const QString lostKey = QStringLiteral("SHGR%1").arg(lost);

    frmSelectRecipients full(m_context, RecipientPickerModel::Mode::Recipients, false, false);
    auto *tree = full.findChild<QTreeWidget *>(QStringLiteral("tvwFolders"));
    EXPECT_EQ(treeOf(*tree), (QStringList{"SHARED<", erp + "<SHARED", sales + "<SHARED", staff + "<SHARED",
                                          team + "<" + staff, everyone + "<SHARED", lostKey + "<SHARED"}));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Shared Contacts");
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("QOVAAddressBook: Group %1 names a folder that is not in the tree; it is shown under Shared Contacts.")
            .arg(lost)));

    frmSelectRecipients pos(m_context, RecipientPickerModel::Mode::Recipients, false, true);
    EXPECT_EQ(treeOf(*pos.findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))),
              (QStringList{"SHARED<", sales + "<SHARED", staff + "<SHARED", team + "<" + staff, everyone + "<SHARED",
                           lostKey + "<SHARED"}));
    // POS: a group lists its shared members only.
    open(pos, pos.browser(), QStringLiteral("tvwFolders"), everyone);
    EXPECT_EQ(pos.browser().entries().size(), 2);

    frmSelectRecipients members(m_context, RecipientPickerModel::Mode::Members, false, false);
    EXPECT_EQ(treeOf(*members.findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))),
              (QStringList{"SHARED<", erp + "<SHARED", sales + "<SHARED", staff + "<SHARED"}));
    members.browser().waitForListing();
    EXPECT_EQ(members.browser().entries().size(), 1) << "the top level without its group";
}

TEST_F(AddressBookWindowsTest, PickedEntriesInTheOrderChosenAndEachOnce)
{
    clsMain book;
    ASSERT_EQ(book.Init(QString(), m_db->connectionString(), 1, QStringLiteral("MYSQL"), m_context.logFile), 1);
    onNextModal([this](QDialog &dialog) {
        pick(dialog,
             {{"SHARED", {"Alice Ann Archer"}},
              {"SHARED", {"Everyone", "Alice Ann Archer"}},
              {QStringLiteral("RFLD%1").arg(ids.customers), {"Chen Wei"}}},
             this);
    });
    ASSERT_EQ(book.LoadRecipients(ids.clerk), 1);
    EXPECT_EQ(book.SelectedRecipients(),
              (QStringList{QStringLiteral("SC|%1|Alice Ann Archer|447700900001").arg(ids.alice),
                           QStringLiteral("SG|%1|Everyone|").arg(ids.everyone), "RC|CUST000103|Chen Wei|919800000103"}));

    // Cancel: 1 and nothing chosen, whatever was picked before.
    onNextModal([this](QDialog &dialog) {
        open(dialog, static_cast<frmSelectRecipients &>(dialog).browser(), QStringLiteral("tvwFolders"), "SHARED");
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lvwSelected"));
        EXPECT_EQ(list->count(), 0) << "the picker starts empty";
        selectRows(dialog, {"Alice Ann Archer"});
        click(dialog, "cmdSelect");
        EXPECT_EQ(list->count(), 1);
        click(dialog, "cmdCancel");
    });
    EXPECT_EQ(book.LoadRecipients(ids.clerk), 1);
    EXPECT_EQ(book.SelectedRecipients(), QStringList());
}

TEST_F(AddressBookWindowsTest, ExpandedGroupsGiveTheirMembersInPlace)
{
    clsMain book;
    ASSERT_EQ(book.Init(QString(), m_db->connectionString(), 1, QStringLiteral("MYSQL"), m_context.logFile), 1);
    onNextModal([this](QDialog &dialog) {
        pick(dialog,
             {{QStringLiteral("SFLD%1").arg(ids.staff), {"Bob Brown"}},
              {"SHARED", {"Everyone"}},
              {QStringLiteral("SFLD%1").arg(ids.sales), {"Dave Dune"}},
              {QStringLiteral("SFLD%1").arg(ids.staff), {"Staff Team"}}},
             this);
    });
    ASSERT_EQ(book.LoadRecipients(ids.admin, true), 1);
    // Everyone: Alice, Asha, not Carol (no number) nor the unmapped vendor;
    // Staff Team: Bob and Alice, both listed already.
    EXPECT_EQ(book.SelectedRecipients(),
              (QStringList{QStringLiteral("SC|%1|Bob Brown|447700900002").arg(ids.bob),
                           QStringLiteral("SC|%1|Alice Ann Archer|447700900001").arg(ids.alice),
                           "RC|CUST000101|Asha Verma|919800000101",
                           QStringLiteral("SC|%1|Dave Dune|447700900004").arg(ids.dave)}));
}

TEST_F(AddressBookWindowsTest, PickerScreenshotWithThreeChosen)
{
    frmSelectRecipients picker(m_context, RecipientPickerModel::Mode::Recipients, false, false);
    picker.show();
    open(picker, picker.browser(), QStringLiteral("tvwFolders"), "SHARED");
    selectRows(picker, {"Alice Ann Archer", "Everyone"});
    click(picker, "cmdSelect");
    open(picker, picker.browser(), QStringLiteral("tvwFolders"), QStringLiteral("RFLD%1").arg(ids.customers));
    selectRows(picker, {"Bruno Silva"});
    click(picker, "cmdSelect");
    ASSERT_EQ(picker.chosen().size(), 3);
    picker.findChild<QListWidget *>(QStringLiteral("lvwSelected"))->item(1)->setSelected(true);
    click(picker, "cmdRemove");
    ASSERT_EQ(picker.chosen().size(), 2);
    selectRows(picker, {"Asha Verma"});
    click(picker, "cmdSelect");
    EXPECT_FALSE(saveScreenshot(picker, QStringLiteral("frmSelectRecipients")).isEmpty());
}

TEST_F(AddressBookWindowsTest, ADoubleClickSelectsAndEscapeCancels)
{
    frmSelectRecipients picker(m_context, RecipientPickerModel::Mode::Recipients, false, false);
    picker.show();
    picker.browser().waitForListing();
    auto *grid = picker.findChild<QTableView *>(QStringLiteral("vsfContacts"));
    const QRect row = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(picker.chosen().size(), 1);
    EXPECT_EQ(picker.chosen().first().name, "Alice Ann Archer");
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_EQ(picker.result(), int(QDialog::Rejected));
    EXPECT_TRUE(picker.selection().isEmpty());
}

TEST_F(AddressBookWindowsTest, CommandsFollowTheNodeAndRows)
{
    frmAddressBook window(m_context);
    window.show();
    ContactBrowser &b = window.browser();
    b.waitForListing();
    const auto commands = [&] {
        QStringList on;
        for (const char *name : {"cmdNewContact", "cmdEdit", "cmdDelete", "cmdNewGroup", "cmdAddMembers",
                                 "cmdRemoveMembers", "cmdRename"})
            if (enabled(window, name))
                on << QString::fromLatin1(name).mid(3);
        return on.join(u' ');
    };
    EXPECT_EQ(commands(), "NewContact NewGroup");
    selectRows(window, {"Alice Ann Archer"});
    EXPECT_EQ(commands(), "NewContact Edit Delete NewGroup");
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(ids.staff));
    EXPECT_EQ(commands(), "NewContact Delete NewGroup Rename");
    // ERP contacts are shown, never changed.
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("RFLD%1").arg(ids.customers));
    selectRows(window, {"Asha Verma"});
    EXPECT_EQ(commands(), "Delete");
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SHGR%1").arg(ids.everyone));
    EXPECT_EQ(commands(), "Delete AddMembers Rename");
    selectRows(window, {"Asha Verma"});
    EXPECT_EQ(commands(), "Delete AddMembers RemoveMembers Rename");
    EXPECT_TRUE(enabled(window, "cmdNewFolder") && enabled(window, "cmdNewMappedFolder"));
    EXPECT_EQ(window.findChild<QMenu *>(QStringLiteral("mnuContext"))->actions().size(), 11);
}

TEST_F(AddressBookWindowsTest, ContactAndGroupCommandsKeepTheTablesRules)
{
    frmAddressBook window(m_context);
    window.show();
    ContactBrowser &b = window.browser();
    b.waitForListing();

    // Deleting a contact takes its memberships.
    selectRows(window, {"Alice Ann Archer"});
    click(window, "cmdDelete");
    b.waitForListing();
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE CONTACT_TYPE = 'S' AND CONTACT_ID = ?",
                    {QString::number(ids.alice)}),
              0);
    EXPECT_EQ(b.entries().size(), 1);

    // A member added twice is one row.
    const QString team = QStringLiteral("SHGR%1").arg(ids.staffTeam);
    for (int i = 0; i < 2; ++i) {
        open(window, b, QStringLiteral("tvwAddressBook"), team);
        onNextModal([this](QDialog &dialog) {
            pick(dialog, {{QStringLiteral("SFLD%1").arg(ids.sales), {"Dave Dune"}}}, this);
        });
        click(window, "cmdAddMembers");
        b.waitForListing();
    }
    EXPECT_EQ(mapRows(ids.staffTeam), 2);
    EXPECT_EQ(b.currentNode().key(), team) << "the selected node stays";
    selectRows(window, {"Dave Dune"});
    click(window, "cmdRemoveMembers");
    b.waitForListing();
    EXPECT_EQ(mapRows(ids.staffTeam), 1);

    // A new group in a folder, then renamed; a blank name is refused.
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(ids.sales));
    onNextModal([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral(" Sales Team "));
        dialog.accept();
    });
    click(window, "cmdNewGroup");
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPS WHERE NAME = 'Sales Team' AND FOLDER_ID = ? AND USER_ID = 0",
                    {ids.sales}),
              1);
    const int salesTeam = count("SELECT ID FROM SMS_ABGROUPS WHERE NAME = 'Sales Team'");
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SHGR%1").arg(salesTeam));
    onNextModal([](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>()->text(), "Sales Team");
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("   "));
        dialog.accept();
    });
    click(window, "cmdRename");
    EXPECT_EQ(m_sink->lastCall().text, ContactRules::NameMissing);
    EXPECT_EQ(m_db->scalar("SELECT NAME FROM SMS_ABGROUPS WHERE ID = ?", {salesTeam}).toString(), "Sales Team");
    click(window, "cmdDelete");
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPS WHERE ID = ?", {salesTeam}), 0);
    EXPECT_EQ(b.currentNode().key(), "SHARED") << "a deleted node leaves the top level selected";
}

TEST_F(AddressBookWindowsTest, FolderCommandsRefuseWhatReadersNeed)
{
    frmAddressBook window(m_context);
    window.show();
    ContactBrowser &b = window.browser();
    b.waitForListing();

    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(ids.staff));
    click(window, "cmdDelete");
    EXPECT_EQ(m_sink->lastCall().text, frmAddressBook::FolderNotEmpty);
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("RFLD%1").arg(ids.customers));
    click(window, "cmdDelete");
    EXPECT_EQ(m_sink->lastCall().text, frmAddressBook::CategoryStillNeeded);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABFOLDERS"), 3);

    // A mapped folder only for a category without one, shown with its description.
    onNextModal([](QDialog &dialog) {
        auto *combo = dialog.findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, (QStringList{"AGENT - Agents", "VENDOR - Vendors"}));
        combo->setCurrentIndex(1);
        dialog.accept();
    });
    click(window, "cmdNewMappedFolder");
    const int vendors = count("SELECT ID FROM SMS_ABFOLDERS WHERE TYPE = 'R' AND NAME = 'ORVANTE_VENDOR' AND "
                              "REMOTE_CONTACTS_CATEGORY = 'VENDOR' AND PARENTFOLDERID = 0 AND USER_ID = 0");
    EXPECT_GT(vendors, 0);
    EXPECT_NE(nodeOf(*window.findChild<QTreeWidget *>(QStringLiteral("tvwAddressBook")), QStringLiteral("RFLD%1").arg(vendors)),
              nullptr);

    // A new shared folder at the top level; empty, it can go.
    onNextModal([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Temporary"));
        dialog.accept();
    });
    click(window, "cmdNewFolder");
    const int temporary = count("SELECT ID FROM SMS_ABFOLDERS WHERE TYPE = 'S' AND NAME = 'Temporary' AND PARENTFOLDERID = 0");
    ASSERT_GT(temporary, 0);
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(temporary));
    click(window, "cmdDelete");
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABFOLDERS WHERE ID = ?", {temporary}), 0);
}

TEST_F(AddressBookWindowsTest, AFailedDeleteIsShownAndChangesNothing)
{
    m_db->exec(QStringLiteral("CREATE TRIGGER TR_REFUSE_ALICE BEFORE DELETE ON SMS_ABGROUPMAPS FOR EACH ROW "
                              "BEGIN IF OLD.CONTACT_ID = '%1' THEN SIGNAL SQLSTATE '45000' "
                              "SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
                   .arg(ids.alice));
    frmAddressBook window(m_context);
    window.show();
    window.browser().waitForListing();
    selectRows(window, {"Alice Ann Archer"});
    click(window, "cmdDelete");
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_TRUE(m_sink->lastCall().text.startsWith(
        "QOVAAddressBook: Error occured. Sub: cmdDelete_Click, Module: frmAddressBook"));
    EXPECT_TRUE(m_sink->lastCall().text.contains("refused by the test"));
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABCONTACTS WHERE ID = ?", {ids.alice}), 1);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE CONTACT_ID = ?", {QString::number(ids.alice)}), 2);
    EXPECT_TRUE(logLines().contains("QOVAAddressBook: Error occured. Sub: cmdDelete_Click, Module: frmAddressBook"));
}

TEST_F(AddressBookWindowsTest, ContactEditorChecksInOrderAndFocusesTheField)
{
    DbConnection db;
    ASSERT_TRUE(db.open(m_db->connectionString()));
    AddressBookData data(db, QStringLiteral("MYSQL"));
    const struct {
        const char *what;
        QString first, mobile, code, email;
        QString message;
        const char *field;
    } cases[] = {
        {"no first name", "  ", "447700900009", "", "", ContactRules::FirstNameMissing, "txtFirstName"},
        {"all wrong", "", "x", "y", "z", ContactRules::FirstNameMissing, "txtFirstName"},
        {"bad number", "Gil", "44-77", "", "", ContactRules::MobileNoInvalid, "txtMobileNo"},
        {"bad code and e-mail", "Gil", "447700900009", "44a", "gil@", ContactRules::CountryCodeInvalid, "txtCountryCode"},
        {"bad e-mail", "Gil", "447700900009", "+44", "gil@example", ContactRules::EmailInvalid, "txtEmail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_sink->clear();
        frmContact editor(m_context, data, ids.sales);
        editor.show();
        editor.findChild<QLineEdit *>(QStringLiteral("txtFirstName"))->setText(c.first);
        editor.findChild<QLineEdit *>(QStringLiteral("txtMobileNo"))->setText(c.mobile);
        editor.findChild<QLineEdit *>(QStringLiteral("txtCountryCode"))->setText(c.code);
        editor.findChild<QLineEdit *>(QStringLiteral("txtEmail"))->setText(c.email);
        editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        ASSERT_EQ(m_sink->callCount(), 1);
        EXPECT_EQ(m_sink->lastCall().text, c.message);
        EXPECT_EQ(MessageSink::icon(m_sink->lastCall().style), int(MessageSink::Exclamation));
        ASSERT_NE(editor.focusWidget(), nullptr);
        EXPECT_EQ(editor.focusWidget()->objectName(), QString::fromLatin1(c.field));
        EXPECT_EQ(editor.result(), 0);
    }
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABCONTACTS WHERE FNAME = 'Gil'"), 0);
}

TEST_F(AddressBookWindowsTest, ContactEditorSavesAndEditsAndShowsItsScreenshot)
{
    frmAddressBook window(m_context);
    window.show();
    ContactBrowser &b = window.browser();
    open(window, b, QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(ids.sales));
    onNextModal([](QDialog &editor) {
        const auto set = [&](const char *name, const QString &text) {
            editor.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
        };
        set("txtFirstName", "  Hana ");
        set("txtMiddleName", "M");
        set("txtLastName", "Hale");
        set("txtMobileNo", "447700900010");
        set("txtCountryCode", "+44");
        set("txtEmail", "hana.hale@example.com");
        set("txtAddress", "1 High Street");
        set("txtOrganisation", "Hale & Co");
        set("txtCity", "York");
        set("txtState", "North Yorkshire");
        set("txtCountry", "United Kingdom");
        set("txtZip", "YO1 7HH");
        set("txtHomePhone", "01904000001");
        set("txtOfficePhone", "01904000002");
        set("txtFax", "01904000003");
        set("txtHobby", "Cycling");
        editor.findChild<QComboBox *>(QStringLiteral("cboSex"))->setCurrentText("F");
        editor.findChild<QSpinBox *>(QStringLiteral("updAge"))->setValue(37);
        editor.findChild<QCheckBox *>(QStringLiteral("chkBirthday"))->setChecked(true);
        editor.findChild<QDateEdit *>(QStringLiteral("dtpBirthday"))->setDate(QDate(1989, 4, 12));
        EXPECT_FALSE(saveScreenshot(editor, QStringLiteral("frmContact")).isEmpty());
        editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    click(window, "cmdNewContact");
    b.waitForListing();
    QSqlQuery row = m_db->exec("SELECT USER_ID, FOLDER_ID, FNAME, SEX, AGE, BIRTHDAY, ANNIVERSARY, HOBBY FROM SMS_ABCONTACTS "
                               "WHERE FNAME = 'Hana'");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toInt(), 0);
    EXPECT_EQ(row.value(1).toInt(), ids.sales);
    EXPECT_EQ(row.value(3).toString(), "F");
    EXPECT_EQ(row.value(4).toInt(), 37);
    EXPECT_EQ(row.value(5).toDate(), QDate(1989, 4, 12));
    EXPECT_TRUE(row.value(6).isNull());
    EXPECT_EQ(row.value(7).toString(), "Cycling");
    EXPECT_EQ(b.entries().size(), 2);

    // Edited through the grid: the stored values come back.
    selectRows(window, {"Hana M Hale"});
    onNextModal([](QDialog &editor) {
        EXPECT_EQ(editor.findChild<QLineEdit *>(QStringLiteral("txtEmail"))->text(), "hana.hale@example.com");
        EXPECT_TRUE(editor.findChild<QCheckBox *>(QStringLiteral("chkBirthday"))->isChecked());
        EXPECT_FALSE(editor.findChild<QCheckBox *>(QStringLiteral("chkAnniversary"))->isChecked());
        editor.findChild<QLineEdit *>(QStringLiteral("txtLastName"))->setText("Hill");
        editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    click(window, "cmdEdit");
    EXPECT_EQ(m_db->scalar("SELECT LNAME FROM SMS_ABCONTACTS WHERE FNAME = 'Hana'").toString(), "Hill");
}

TEST_F(AddressBookWindowsTest, AddressBookScreenshotWithAFoldersContacts)
{
    frmAddressBook window(m_context);
    window.show();
    open(window, window.browser(), QStringLiteral("tvwAddressBook"), QStringLiteral("SFLD%1").arg(ids.staff));
    selectRows(window, {"Bob Brown"});
    EXPECT_FALSE(saveScreenshot(window, QStringLiteral("frmAddressBook")).isEmpty());
}

} // namespace
