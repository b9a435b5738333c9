#include "ImpExpFixture.h"

#include "impexp/frmExport.h"
#include "impexp/frmImport.h"
#include "platform/com/ComRegistry.h"
#include "server/runtime/ComponentObject.h"

#include <QFileInfo>

namespace {

using namespace impexp;
using namespace ImpExpDb;

using ImpExpManagerTest = ImpExpFixture;

TEST_F(ImpExpManagerTest, InitLogsToTheDefaultOrTheTrimmedPathAndTestsTheConnections)
{
    QOVA_TEST_DATABASE(db);
    m_manager->setLogFile(home("Set.log"));
    m_manager->Init(QString(), db.connectionString(), RuntAtServer, "   ");
    EXPECT_TRUE(context().gInitDone);
    EXPECT_EQ(m_manager->LogFile(), home("ImportExport.log"));
    EXPECT_EQ(logLines("ImportExport[01].log"),
              QStringList({"QOVAImpExp: Starting initialization routine...", "QOVAImpExp: Initialization routine completed....."}));
    EXPECT_FALSE(context().gRemoteConnection->isOpen());

    m_manager->Init(QString(), db.connectionString(), RuntAtServer, " " + home("Mine.log") + " ");
    EXPECT_EQ(m_manager->LogFile(), home("Mine.log"));

    m_manager->Init(QString(), "Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p",
                    RuntAtServer, home("Bad.log"));
    EXPECT_FALSE(context().gInitDone);
    EXPECT_EQ(logLines("Bad[01].log").last(),
              "QOVAImpExp: Could not connect the remote database with the specified parameters.");

    m_manager->Init("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=p",
                    db.connectionString(), RuntAtClient, home("Bad.log"));
    EXPECT_FALSE(context().gInitDone);
    EXPECT_EQ(logLines("Bad[01].log").last(),
              "QOVAImpExp: Could not connect the local database with the specified parameters.");
}

TEST_F(ImpExpManagerTest, RefusalsShowTheirBoxAndReturnZero)
{
    QOVA_TEST_DATABASE(db);
    EXPECT_EQ(m_manager->ImportContacts(1), 0);
    EXPECT_EQ(m_manager->ExportContacts(1), 0);
    EXPECT_EQ(m_sink->texts(), QStringList(2, "Initialisation routine for the DLL has not been done."));
    EXPECT_EQ(m_sink->lastCall().style, MessageSink::Critical);
    EXPECT_EQ(logLines("ImportExport[01].log"),
              QStringList({"QOVAImpExp: Could not load edit contacts because initialisation routine not completed....",
                           "QOVAImpExp: Could not load export contacts because initialisation routine not completed...."}));

    addUser(db, 2, 1, 1, 0);
    addUser(db, 3, 1, 0, 1);
    initServer(db);
    m_sink->clear();
    for (int user : {2, 3, 4}) {
        EXPECT_EQ(m_manager->ImportContacts(user), 0);
        EXPECT_EQ(m_manager->ExportContacts(user), 0);
        EXPECT_EQ(context().gUserID, user);
    }
    EXPECT_EQ(m_sink->texts().mid(0, 2), QStringList({"User has been either deleted or disabled.",
                                                       "User has been either deleted or disabled"}));
    const QStringList log = logLines("Import[01].log");
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"QOVAImpExp: User has been either deleted or disabled.",
                                                     "QOVAImpExp: Cannot Export. Could not open specified database."}));
}

TEST_F(ImpExpManagerTest, ShownWindowsReturnOneAndTakeTheUsersRights)
{
    QOVA_TEST_DATABASE(server);
    QOVA_TEST_DATABASE(local);
    addUser(server, 1, 5);
    addUser(server, 2, QVariant());
    initServer(server);
    ModalDriver driver;
    const auto cancel = [](QDialog &window) { window.reject(); };
    driver.on<frmImport>(cancel);
    EXPECT_EQ(m_manager->ImportContacts(1), 1);
    EXPECT_EQ(context().gIsAdmin, Administrator); // any non-zero ADMIN
    driver.on<frmImport>(cancel);
    EXPECT_EQ(m_manager->ImportContacts(2), 1);
    EXPECT_EQ(context().gIsAdmin, GeneralUser); // a NULL ADMIN: no rights left from the last user
    EXPECT_FALSE(context().gRemoteConnection->isOpen());

    // At a client the export asks nothing of the user.
    initClient(server, local);
    driver.on<frmExport>(cancel);
    EXPECT_EQ(m_manager->ExportContacts(99), 1);
    EXPECT_FALSE(context().gLocalConnection->isOpen());
    EXPECT_TRUE(m_sink->texts().isEmpty()) << m_sink->texts().join('\n').toStdString();
}

TEST_F(ImpExpManagerTest, CreatedByProgIdAndCalledByName)
{
    QOVA_TEST_DATABASE(db);
    Manager::registerClass();
    const ComRegistry registry(home("registry.reg"));
    std::unique_ptr<QObject> made = registry.create(QString::fromLatin1(Manager::ProgID));
    ASSERT_TRUE(made);
    // The arguments as the console passes them.
    ComponentObject::invoke(*made, "Init", {QStringLiteral(""), db.connectionString(), 1, home("Import.log")});
    EXPECT_TRUE(context().gInitDone);
    ComponentObject::write(*made, "LogFile", home("Other.log"));
    EXPECT_EQ(ComponentObject::read(*made, "LogFile").toString(), home("Other.log"));
    EXPECT_EQ(ComponentObject::invoke(*made, "ImportContacts", {qint32(42)}).toInt(), 0);
    EXPECT_EQ(m_sink->lastCall().text, "User has been either deleted or disabled.");
}

TEST_F(ImpExpManagerTest, ReleasingTheLastManagerClosesTheWindows)
{
    auto *window = new frmExport; // owned by the test: only closed by the release
    window->show();
    auto second = std::make_unique<Manager>();
    m_manager.reset();
    EXPECT_TRUE(window->isVisible()); // another Manager still holds the state
    second.reset();
    EXPECT_FALSE(window->isVisible());
    delete window;
}

} // namespace
