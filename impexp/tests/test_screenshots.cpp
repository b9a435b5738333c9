#include "ImpExpFixture.h"

#include "impexp/frmColMapping.h"
#include "impexp/frmExport.h"
#include "impexp/frmImport.h"
#include "impexp/frmSelectFolder.h"
#include "testing/Screenshot.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

using namespace impexp;
using namespace ImpExpDb;

using ImpExpScreenshotTest = ImpExpFixture;

TEST_F(ImpExpScreenshotTest, EveryWindowWithData)
{
    QOVA_TEST_DATABASE(db);
    const int folder = addFolder(db, "Customers");
    addFolder(db, "Suppliers");
    addGroup(db, "Newsletter", folder);
    addGroup(db, "Board", 0);
    const QString source = writeSource(
        "contacts.csv", QString::fromUtf8("Ann,Marie,Lee,ann@example.org,\"12, High St\",9876543210,Acme,F\r\n"
                                          "Bob,,Ng,bob@example.org,3 Low Rd,9123456780,Zeta Ltd,M\r\n"
                                          "Zoë,,Müller,,\"Rue \"\"Haute\"\" 5\",9988776655,,F\r\n")
                           .toUtf8());
    initServer(db);
    context().gIsAdmin = Administrator;

    frmImport wizard;
    wizard.show();
    control<QLineEdit>(wizard, "txtLocation")->setText(source);
    ASSERT_TRUE(wizard.ValidateFile(source));
    EXPECT_FALSE(saveScreenshot(wizard, "frmImport-source").isEmpty());
    click(wizard, "cmdNext");
    EXPECT_FALSE(saveScreenshot(wizard, "frmImport").isEmpty());

    context().gColumnMapping[0] = {"0", "FirstName"};
    context().gColumnMapping[1] = {"5", "MobileNumber"};
    frmColMapping mapping(*control<QTreeWidget>(wizard, "lvwContacts"), &wizard);
    mapping.show();
    EXPECT_FALSE(saveScreenshot(mapping, "frmColMapping").isEmpty());

    frmSelectFolder picker(&wizard);
    picker.show();
    control<QTreeWidget>(picker, "tvwFolders")->expandAll();
    EXPECT_FALSE(saveScreenshot(picker, "impexp-frmSelectFolder").isEmpty());

    frmExport exporter;
    exporter.show();
    control<QLineEdit>(exporter, "txtLocation")->setText(home("contacts-out.csv"));
    EXPECT_FALSE(saveScreenshot(exporter, "frmExport").isEmpty());
}

} // namespace
