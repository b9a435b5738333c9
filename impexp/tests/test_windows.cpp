#include "ImpExpFixture.h"

#include "impexp/frmColMapping.h"
#include "impexp/frmExport.h"
#include "impexp/frmImport.h"
#include "impexp/frmSelectFolder.h"
#include "testing/WarningCapture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace impexp;
using namespace ImpExpDb;

using ImpExpWindowsTest = ImpExpFixture;

QTreeWidgetItem *itemByKey(QTreeWidget &tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    }
    return nullptr;
}

QStringList treeKeys(QTreeWidget &tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QTreeWidgetItem *parent = (*it)->parent();
        keys << (*it)->data(0, Qt::UserRole).toString() + '<'
                    + (parent ? parent->data(0, Qt::UserRole).toString() : QString());
    }
    return keys;
}

void clickItem(QTreeWidget &tree, QTreeWidgetItem *item)
{
    tree.expandAll();
    tree.scrollToItem(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

// The field box open over the current cell, if any.
QComboBox *openFieldBox(QTableWidget &grid)
{
    for (QComboBox *candidate : grid.findChildren<QComboBox *>("cbofields")) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// Types into the field box of a grid row.
void chooseField(QTableWidget &grid, int row, const QString &typed)
{
    grid.setCurrentCell(row, 2);
    QComboBox *box = openFieldBox(grid);
    ASSERT_TRUE(box) << row;
    box->clearEditText();
    QTest::keyClicks(box, typed);
}

void chooseFile(ModalDriver &driver, const QString &path)
{
    driver.on<QFileDialog>([path](QFileDialog &dialog) {
        dialog.selectFile(path);
        static_cast<QDialog &>(dialog).accept();
    });
}

TEST_F(ImpExpWindowsTest, WizardFromBrowseToFinishIntoAGroup)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int folder = addFolder(db, "Clients");
    const int group = addGroup(db, "Leads", folder);
    const QString source = writeSource("people.csv", "First,Mobile,City\r\nAnn,9876,Paris\r\nBob,5555,\"Lyon, FR\"\r\n");
    initServer(db);

    ModalDriver driver;
    bool finished = false;
    driver.on<frmImport>([&](frmImport &wizard) {
        chooseFile(driver, source);
        click(wizard, "cmdBrowse");
        EXPECT_EQ(control<QLineEdit>(wizard, "txtLocation")->text(), source);
        EXPECT_TRUE(control<QLineEdit>(wizard, "txtStartFromRow")->isEnabled());
        control<QLineEdit>(wizard, "txtStartFromRow")->setText("2");

        driver.on<frmSelectFolder>([&](frmSelectFolder &picker) {
            QTreeWidget &tree = *control<QTreeWidget>(picker, "tvwFolders");
            clickItem(tree, itemByKey(tree, QStringLiteral("SHGR%1").arg(group)));
            click(picker, "cmdOK");
        });
        click(wizard, "cmdImportto");
        EXPECT_EQ(control<QLineEdit>(wizard, "txtImportto")->text(), "Leads");
        EXPECT_EQ(context().gImportTo, SharedGroup);

        click(wizard, "cmdNext");
        QTreeWidget &list = *control<QTreeWidget>(wizard, "lvwContacts");
        EXPECT_EQ(control<QStackedWidget>(wizard, "stkPages")->currentIndex(), 1);
        ASSERT_EQ(list.topLevelItemCount(), 2);
        EXPECT_EQ(list.headerItem()->text(2), "Col3");
        EXPECT_EQ(list.topLevelItem(1)->text(2), "Lyon, FR");
        EXPECT_EQ(list.topLevelItem(0)->data(0, Qt::UserRole).toString(), "CN2");

        driver.on<frmColMapping>([&](frmColMapping &mapping) {
            QTableWidget &grid = *control<QTableWidget>(mapping, "MSFlexGrid1");
            EXPECT_EQ(grid.item(2, 1)->text(), "Paris");
            chooseField(grid, 0, "firstname");
            QTest::keyClick(openFieldBox(grid), Qt::Key_Return);
            EXPECT_EQ(grid.currentRow(), 1); // Enter commits and moves down
            chooseField(grid, 1, "mob");
            chooseField(grid, 2, "Ci");
            grid.setCurrentCell(0, 1);
            EXPECT_EQ(grid.item(0, 2)->text(), "FirstName");
            EXPECT_EQ(grid.item(2, 2)->text(), "City");
            click(mapping, "cmdFinish");
        });
        click(wizard, "cmdMapping");
        EXPECT_EQ(context().gColumnMapping[2], (ColumnMappingRow{"2", "City"}));

        click(wizard, "cmdFinish");
        EXPECT_FALSE(control<QPushButton>(wizard, "cmdFinish")->isEnabled());
        EXPECT_FALSE(control<QPushButton>(wizard, "cmdPrev")->isEnabled());
        EXPECT_TRUE(control<QPushButton>(wizard, "cmdClose")->isEnabled());
        EXPECT_TRUE(control<QLineEdit>(wizard, "txtLocation")->text().isEmpty());
        finished = true;
        click(wizard, "cmdClose");
    });
    EXPECT_EQ(m_manager->ImportContacts(1), 1);
    ASSERT_TRUE(finished);
    EXPECT_EQ(m_sink->texts(), QStringList({"Contacts import completed successfully.\r\nPlease view Import Log for details."}));
    EXPECT_EQ(contacts(db, "FOLDER_ID,FNAME,MOBILENO,CITY"),
              QStringList({QStringLiteral("%1|Ann|9876|Paris").arg(folder), QStringLiteral("%1|Bob|5555|Lyon, FR").arg(folder)}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SMS_ABGROUPMAPS WHERE CONTACT_TYPE = 'S'").toInt(), 2);
    EXPECT_TRUE(readFile(home("Import[01].log")).contains("QOVAImpExp: Successfully imported : 2"));
}

// Each way a choice ends in the field box (Enter, another cell, OK clicked
// with the box still open) keeps it, and the box commits only to the view
// that still has it open.
TEST_F(ImpExpWindowsTest, ColumnMappingKeepsEveryChoiceAndCommitsOnlyItsOpenBox)
{
    QTreeWidget preview;
    preview.setColumnCount(4);
    new QTreeWidgetItem(&preview, QStringList{"Ann", "9876", "Paris", "Clerk"});
    const WarningCapture warnings;
    frmColMapping mapping(preview);
    mapping.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mapping));
    QTableWidget &grid = *control<QTableWidget>(mapping, "MSFlexGrid1");

    chooseField(grid, 0, "firstname");
    QTest::keyClick(openFieldBox(grid), Qt::Key_Return);
    chooseField(grid, 1, "mob");
    chooseField(grid, 2, "Ci"); // row 1 ends as the box moves on
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(3, 1)).center());
    chooseField(grid, 3, "Hob"); // still open when OK is clicked
    QTest::mouseClick(control<QPushButton>(mapping, "cmdFinish"), Qt::LeftButton);

    EXPECT_EQ(mapping.result(), QDialog::Accepted);
    const QStringList expected{"FirstName", "MobileNumber", "City", "Hobby"};
    for (int column = 0; column < expected.size(); ++column)
        EXPECT_EQ(ColumnMapping::MappedFieldName(context().gColumnMapping, column), expected[column]) << column;
    const QStringList foreign = warnings.matching("does not belong to this view");
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(u'\n').toStdString();
}

TEST_F(ImpExpWindowsTest, AtAClientTheWizardImportsIntoTheUsersLocalContacts)
{
    QOVA_TEST_DATABASE(server);
    QOVA_TEST_DATABASE(local);
    addUser(server, 7, 0);
    const QString source = writeSource("mine.csv", "Ann,,,,,9876\r\n");
    initClient(server, local);
    ModalDriver driver;
    driver.on<frmImport>([&](frmImport &wizard) {
        EXPECT_EQ(control<QLineEdit>(wizard, "txtImportto")->text(), "Local Contacts");
        driver.on<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
        click(wizard, "cmdBrowse"); // cancelled: nothing changes
        EXPECT_TRUE(control<QLineEdit>(wizard, "txtLocation")->text().isEmpty());
        control<QLineEdit>(wizard, "txtLocation")->setText(source);
        click(wizard, "cmdNext");
        // A mapping chosen before Previous is gone after the next Next.
        context().gColumnMapping[0] = {"0", "LastName"};
        click(wizard, "cmdPrev");
        click(wizard, "cmdNext");
        EXPECT_FALSE(ColumnMapping::hasField(context().gColumnMapping));
        click(wizard, "cmdFinish");
        click(wizard, "cmdClose");
    });
    EXPECT_EQ(m_manager->ImportContacts(7), 1);
    EXPECT_EQ(contacts(local, "USER_ID,FOLDER_ID,FNAME,MOBILENO"), QStringList({"7|0|Ann|9876"}));
    EXPECT_TRUE(contacts(server, "FNAME").isEmpty());
    EXPECT_FALSE(context().gLocalConnection->isOpen());
}

TEST_F(ImpExpWindowsTest, WizardChecksAndAStartRowPastTheEnd)
{
    QOVA_TEST_DATABASE(db);
    initServer(db);
    const QString source = writeSource("few.csv", "a,b\r\nc,d\r\n");
    frmImport wizard;
    wizard.show();
    click(wizard, "cmdNext");
    EXPECT_EQ(m_sink->lastCall().text, "Please Select Source File.");

    control<QLineEdit>(wizard, "txtLocation")->setText(home("missing.csv"));
    click(wizard, "cmdNext");
    EXPECT_EQ(m_sink->lastCall().text, "The source file was not found at the specified location.");

    control<QLineEdit>(wizard, "txtLocation")->setText(source);
    click(wizard, "optDelimeter4");
    EXPECT_TRUE(control<QLineEdit>(wizard, "txtOther")->isVisible());
    click(wizard, "cmdNext");
    EXPECT_EQ(m_sink->lastCall().text, "Please enter the delimeter.");
    click(wizard, "optDelimeter0");

    control<QLineEdit>(wizard, "txtStartFromRow")->setText("x");
    click(wizard, "cmdNext");
    EXPECT_EQ(m_sink->lastCall().text, "Please enter valid row no.");

    // The key filter: digits pass, letters and ";" do not; the arrows stay within the file.
    QLineEdit &start = *control<QLineEdit>(wizard, "txtStartFromRow");
    start.setText("");
    QTest::keyClicks(&start, "1a;");
    EXPECT_EQ(start.text(), "1");
    QTest::keyClick(&start, Qt::Key_Up);
    QTest::keyClick(&start, Qt::Key_Up);
    EXPECT_EQ(start.text(), "2");

    start.setText("3");
    click(wizard, "cmdNext");
    EXPECT_EQ(m_sink->lastCall().text, "An error has occurred while listing data.\r\nFor detail view log.");
    EXPECT_EQ(control<QTreeWidget>(wizard, "lvwContacts")->columnCount(), 0);
    EXPECT_EQ(control<QTreeWidget>(wizard, "lvwContacts")->topLevelItemCount(), 0);
    EXPECT_TRUE(readFile(home("Import[01].log")).contains("Error occurred while listing data. Sub: ImportFile"));
}

TEST_F(ImpExpWindowsTest, ALongFileKeepsTheWindowPaintingAndFillsTheBar)
{
    QOVA_TEST_DATABASE(db);
    initServer(db);
    QByteArray bytes;
    for (int i = 1; i <= 5000; ++i)
        bytes += QStringLiteral("Name%1,,,,,%2\r\n").arg(i).arg(900000 + i).toLatin1();
    const QString source = writeSource("long.csv", bytes);
    frmImport wizard;
    wizard.show();
    control<QLineEdit>(wizard, "txtLocation")->setText(source);
    click(wizard, "cmdNext");
    ASSERT_EQ(control<QTreeWidget>(wizard, "lvwContacts")->topLevelItemCount(), 5000);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(0);
    click(wizard, "cmdFinish");
    timer.stop();
    EXPECT_GT(ticks, 0);
    QProgressBar &bar = *control<QProgressBar>(wizard, "ProgressBar1");
    EXPECT_EQ(bar.maximum(), 5000);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM SMS_ABCONTACTS").toInt(), 5000);
}

TEST_F(ImpExpWindowsTest, PickerTreesByRightsAndPlace)
{
    QOVA_TEST_DATABASE(server);
    QOVA_TEST_DATABASE(local);
    const int shared = addFolder(server, "Shared A");
    const int sharedGroup = addGroup(server, "Shared G", shared);
    const int mine = addFolder(local, "Mine", 7);
    addFolder(local, "Theirs", 8);
    const int localGroup = addGroup(local, "Team", mine, 7);
    const int topGroup = addGroup(local, "Top", 0, 7);

    initServer(server);
    context().gIsAdmin = Administrator;
    context().openConnections();
    {
        frmSelectFolder picker;
        QTreeWidget &tree = *control<QTreeWidget>(picker, "tvwFolders");
        EXPECT_EQ(treeKeys(tree), QStringList({"SFLD0<", QStringLiteral("SFLD%1<SFLD0").arg(shared),
                                               QStringLiteral("SHGR%1<SFLD%2").arg(sharedGroup).arg(shared)}));
        EXPECT_EQ(picker.SelectedNodeKey, "SFLD0");
        EXPECT_EQ(picker.SelectedNodeText, "Shared Contacts");
        EXPECT_FALSE(picker.selected);
    }
    context().gIsAdmin = GeneralUser;
    {
        frmSelectFolder picker; // no root at all: nothing to choose
        EXPECT_EQ(control<QTreeWidget>(picker, "tvwFolders")->topLevelItemCount(), 0);
        EXPECT_FALSE(control<QPushButton>(picker, "cmdOK")->isEnabled());
    }

    initClient(server, local);
    context().gUserID = 7;
    context().openConnections();
    frmSelectFolder picker;
    QTreeWidget &tree = *control<QTreeWidget>(picker, "tvwFolders");
    EXPECT_EQ(treeKeys(tree), QStringList({"LFLD0<", QStringLiteral("LFLD%1<LFLD0").arg(mine),
                                           QStringLiteral("LCGR%1<LFLD%2").arg(localGroup).arg(mine),
                                           QStringLiteral("LCGR%1<LFLD0").arg(topGroup)}));
    EXPECT_EQ(picker.SelectedNodeText, "Local Contacts");
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
}

TEST_F(ImpExpWindowsTest, PickerCancelKeepsTheTargetAndALostGroupStopsTheFill)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    const int folder = addFolder(db, "F");
    initServer(db);
    ModalDriver driver;
    driver.on<frmImport>([&](frmImport &wizard) {
        driver.on<frmSelectFolder>([&](frmSelectFolder &picker) {
            QTreeWidget &tree = *control<QTreeWidget>(picker, "tvwFolders");
            clickItem(tree, itemByKey(tree, QStringLiteral("SFLD%1").arg(folder)));
            EXPECT_EQ(picker.SelectedNodeText, "F");
            click(picker, "cmdCancel");
        });
        click(wizard, "cmdImportto");
        EXPECT_EQ(control<QLineEdit>(wizard, "txtImportto")->text(), "Shared Contacts");
        EXPECT_EQ(context().gImportToID, "0");
        wizard.reject();
    });
    EXPECT_EQ(m_manager->ImportContacts(1), 1);

    addGroup(db, "Lost", 4711);
    context().openConnections();
    frmSelectFolder picker;
    EXPECT_EQ(treeKeys(*control<QTreeWidget>(picker, "tvwFolders")),
              QStringList({"SFLD0<", QStringLiteral("SFLD%1<SFLD0").arg(folder)}));
    EXPECT_EQ(m_sink->texts(), QStringList({"An error has occurred while loading the contacts.\r\nFor detail view log.",
                                             "Error occurred while loading the contacts. Sub : Load_Folders"}));
}

class ExportWindowTest : public ImpExpFixture
{
protected:
    // Moves the focus out of the box, as a user leaving it does.
    static void leave(QWidget &window, QLineEdit &box)
    {
        QApplication::setActiveWindow(&window);
        box.setFocus();
        control<QPushButton>(window, "cmdClose")->setFocus();
    }
};

TEST_F(ExportWindowTest, DestinationIsCheckedWithoutTouchingItAndKeptWhenTheBoxIsEmptied)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    addContact(db, 0, {"Ann", "", "Lee", "", "", "", "", ""});
    initServer(db);
    context().openConnections();
    const QString existing = writeSource("keep.csv", "old contents\r\n");
    {
        frmExport window;
        window.show();
        click(window, "cmdExport");
        EXPECT_EQ(m_sink->lastCall().text, "Please Select Destination File.");
        QLineEdit &box = *control<QLineEdit>(window, "txtLocation");
        box.setText(existing);
        leave(window, box);
        EXPECT_EQ(window.destination(), existing);
        box.setText(home("no/such/folder/x.csv"));
        leave(window, box);
        EXPECT_EQ(m_sink->lastCall().text, "An error has occurred while opening the destination file.\r\nFor detail view log.");
        EXPECT_EQ(window.destination(), existing);
        window.reject();
    }
    EXPECT_EQ(readFile(existing), "old contents\r\n");

    frmExport window;
    window.show();
    QLineEdit &box = *control<QLineEdit>(window, "txtLocation");
    box.setText(existing);
    QApplication::setActiveWindow(&window);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Return); // moves on, as Tab does
    EXPECT_FALSE(box.hasFocus());
    EXPECT_EQ(window.destination(), existing);
    box.clear();
    leave(window, box);
    click(window, "cmdExport");
    EXPECT_EQ(readFile(existing), "\"Ann\",,\"Lee\",,,,,\r\n");
    EXPECT_EQ(m_sink->lastCall().text,
              "Contacts successfully exported to '" + existing + "'.\r\nPlease view Export Log for details.");
    EXPECT_TRUE(window.destination().isEmpty());
}

TEST_F(ExportWindowTest, FromBrowseToTheClosingMessage)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 1, 1);
    addContact(db, 0, {"Ann", "", "", "", "", "98", "", ""});
    initServer(db);
    const QString target = writeSource("out.csv", "");
    ModalDriver driver;
    driver.on<frmExport>([&](frmExport &window) {
        chooseFile(driver, target);
        click(window, "cmdBrowse");
        EXPECT_EQ(control<QLineEdit>(window, "txtLocation")->text(), target);
        click(window, "cmdExport");
        EXPECT_TRUE(control<QLineEdit>(window, "txtLocation")->text().isEmpty());
        window.reject();
    });
    EXPECT_EQ(m_manager->ExportContacts(1), 1);
    EXPECT_EQ(readFile(target), "\"Ann\",,,,,\"98\",,\r\n");
    EXPECT_EQ(m_sink->texts(),
              QStringList({"Contacts successfully exported to '" + target + "'.\r\nPlease view Export Log for details."}));
}

} // namespace
