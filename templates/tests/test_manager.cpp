#include "TemplatesFixture.h"

#include "platform/com/ComRegistry.h"
#include "server/runtime/ComponentObject.h"
#include "templates/TemplateRepository.h"

#include <QRegularExpression>
#include <QThread>

#include <functional>

using templates::Manager;

namespace {

class TemplatesManagerTest : public TemplatesFixture
{
};

const QString NotInitialisedLine = QStringLiteral("Template: Could not load templates.Initialisation routine not completed....");

} // namespace

TEST_F(TemplatesManagerTest, EveryMemberBeforeInitRefusesWithItsOwnSpellingAndOneUnstampedLine)
{
    struct Case {
        const char *member;
        std::function<qint16(Manager &)> call;
        const char *box;
    };
    const QList<Case> cases = {
        {"LoadTemplates", [](Manager &m) { return m.LoadTemplates(1, templates::Management); },
         "Initialization routine for the DLL has not been done."},
        {"AddTemplate", [](Manager &m) { return m.AddTemplate(1, 0); },
         "Initialisation routine for the DLL has not been done."},
        {"EditTemplate", [](Manager &m) { return m.EditTemplate(1, 1, 0); },
         "Initialisation routine for the DLL has not been done."},
        {"AddTemplateFolder", [](Manager &m) { return m.AddTemplateFolder(1, 0); },
         "Initialisation routine for the DLL has not been done."},
        {"EditTemplateFolder", [](Manager &m) { return m.EditTemplateFolder(1, 1); },
         "Initialisation routine for the DLL has not been done."},
    };
    int lines = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        m_sink->clear();
        EXPECT_EQ(c.call(*m_manager), 0);
        ASSERT_EQ(m_sink->callCount(), 1);
        EXPECT_EQ(m_sink->lastCall().text, QString::fromLatin1(c.box));
        EXPECT_EQ(m_sink->lastCall().style, 16);
        EXPECT_EQ(m_sink->lastCall().title, QStringLiteral("ORVANTE Notification Server"));
        // Written as it stands, without a date and time, into the default log.
        ++lines;
        EXPECT_EQ(logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), QStringList(lines, NotInitialisedLine));
    }
    EXPECT_EQ(m_manager->SelectedTemplate(), QString());
}

TEST_F(TemplatesManagerTest, InitWithABlankLogFileLogsIntoTheProgramFolderAndAMissingUserHasNoRights)
{
    QOVA_TEST_DATABASE(db);
    EXPECT_EQ(m_manager->Init(db.connectionString(), QStringLiteral("MYSQL"), templates::ServerApp,
                              QStringLiteral("0"), QStringLiteral("   ")),
              1);
    EXPECT_EQ(context().gLogFile, home(QStringLiteral("Template.log")));
    EXPECT_EQ(context().gInitDone, 1);
    EXPECT_EQ(context().gIsAdmin, 0);
    const QStringList lines = logLines();
    EXPECT_EQ(lines, QStringList({QStringLiteral("Template: Starting initialization routine..."),
                                  QStringLiteral("Template: Initialization routine completed.....")}));
    // Both time-stamped.
    EXPECT_EQ(logText().count(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Template"),
                                                 QRegularExpression::MultilineOption)),
              2);
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(TemplatesManagerTest, AnUnreachableDatabaseLeavesTheComponentUninitialised)
{
    QOVA_TEST_DATABASE(db);
    QString unreachable = db.connectionString();
    unreachable.replace(QRegularExpression(QStringLiteral("PORT=\\d+")), QStringLiteral("PORT=1"));
    const QString log = home(QStringLiteral("own.log"));
    EXPECT_EQ(m_manager->Init(unreachable, QStringLiteral("MYSQL"), templates::ServerApp, QStringLiteral("0"), log), 0);
    EXPECT_EQ(context().gInitDone, 0);
    EXPECT_EQ(logLines(QStringLiteral("own[01].log")),
              QStringList({QStringLiteral("Template: Starting initialization routine..."),
                           QStringLiteral("Template: Could not connect the remote database with the specified parameters.")}));
    EXPECT_EQ(m_manager->LoadTemplates(1, templates::Selection), 0);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Initialization routine for the DLL has not been done."));

    // A working Init after a failed one makes the component ready.
    init(db);
    EXPECT_EQ(context().gInitDone, 1);
}

TEST_F(TemplatesManagerTest, RightsAreReadAtEveryCallAndAMissingUserNeverInheritsThem)
{
    QOVA_TEST_DATABASE(db);
    addUser(db, 5, 1);
    addUser(db, 6, QVariant());
    addUser(db, 7, 0);
    init(db, QStringLiteral("5"));
    EXPECT_EQ(context().gIsAdmin, 1);

    // A user without a row: no rights, though an administrator came before.
    EXPECT_EQ(m_manager->AddTemplate(99, 0), 0);
    EXPECT_EQ(context().gIsAdmin, 0);
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("You do not have rights for adding templates."));
    EXPECT_EQ(m_sink->lastCall().style, 48);

    // ADMIN 0: the other three members refuse with the modifying text.
    for (const auto &call : QList<std::function<qint16()>>{
             [&] { return m_manager->EditTemplate(7, 1, 0); },
             [&] { return m_manager->AddTemplateFolder(7, 0); },
             [&] { return m_manager->EditTemplateFolder(7, 1); },
         }) {
        m_sink->clear();
        EXPECT_EQ(call(), 0);
        ASSERT_EQ(m_sink->callCount(), 1);
        EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("You do not have rights for modifying templates."));
        EXPECT_EQ(m_sink->lastCall().style, 48);
    }

    // A NULL ADMIN is an unexpected error: the block, no box, result 0.
    m_sink->clear();
    EXPECT_EQ(m_manager->AddTemplate(6, 0), 0);
    EXPECT_EQ(m_sink->callCount(), 0);
    const QStringList lines = logLines();
    const auto at = lines.indexOf(QStringLiteral("Template:Error occurred while adding Templates. Sub:AddTemplate()"));
    ASSERT_GE(at, 2) << logText().toStdString();
    EXPECT_EQ(lines.at(at - 2), QStringLiteral("ERROR"));
    EXPECT_EQ(lines.at(at + 1), QStringLiteral("Error Number      : 94"));

    // LoadTemplates likewise, before any window.
    EXPECT_EQ(m_manager->LoadTemplates(6, templates::Selection), 0);
    EXPECT_EQ(m_sink->callCount(), 0);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Template: Error occurred while laoding ")));
}

TEST_F(TemplatesManagerTest, AUserIdThatIsNoNumberFailsInit)
{
    QOVA_TEST_DATABASE(db);
    EXPECT_EQ(m_manager->Init(db.connectionString(), QStringLiteral("MYSQL"), templates::ServerApp, QStringLiteral("x1")),
              0);
    EXPECT_EQ(context().gInitDone, 0);
    EXPECT_TRUE(logLines().contains(QStringLiteral("Template: Unable to initialise Manage Contacts DLL.....")));
    EXPECT_FALSE(logLines().contains(QStringLiteral("Template: Initialization routine completed.....")));
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(TemplatesManagerTest, CommandsThatCannotBePreparedAreLoggedAndInitFails)
{
    QOVA_TEST_DATABASE(db, TestDatabase::Contents::Empty);
    EXPECT_EQ(m_manager->Init(db.connectionString(), QStringLiteral("MYSQL"), templates::ServerApp, QStringLiteral("0")),
              0);
    const QStringList lines = logLines();
    const auto commands = lines.indexOf(
        QStringLiteral("Template: Error occurred while initialising ADO commands.Sub:InitAdoCommands()"));
    const auto init = lines.indexOf(QStringLiteral("Template: Unable to initialise Manage Contacts DLL....."));
    EXPECT_GE(commands, 0) << logText().toStdString();
    EXPECT_GT(init, commands);
    EXPECT_EQ(context().gInitDone, 0);
    EXPECT_EQ(m_sink->callCount(), 0);
}

TEST_F(TemplatesManagerTest, InitAgainWorksOnTheNewConnection)
{
    QOVA_TEST_DATABASE(first);
    QOVA_TEST_DATABASE(second);
    addTemplate(second, QStringLiteral("Only here"), QStringLiteral("x"));
    init(first);
    EXPECT_EQ(context().commands().CountTemplates(0), 0);
    init(second);
    EXPECT_EQ(context().commands().CountTemplates(0), 1);
}

TEST_F(TemplatesManagerTest, TheStateIsSharedByTheThreadsManagersAndGoesWithTheLast)
{
    QOVA_TEST_DATABASE(db);
    init(db);
    {
        Manager other;
        context().gSelectedTemplate = QStringLiteral("chosen");
        EXPECT_EQ(other.SelectedTemplate(), QStringLiteral("chosen"));
    }
    // The second Manager's end keeps the first one's state.
    EXPECT_EQ(context().gInitDone, 1);
    // Another thread has a state of its own.
    qint16 elsewhere = -1;
    std::unique_ptr<QThread> thread(QThread::create([&elsewhere] {
        Manager own;
        elsewhere = templates::TemplatesContext::current().gInitDone;
    }));
    thread->start();
    thread->wait();
    EXPECT_EQ(elsewhere, 0);
    m_manager.reset();
    EXPECT_EQ(templates::TemplatesContext::current().gInitDone, 0);
}

TEST_F(TemplatesManagerTest, TheRuntimesCallsByNameConvertTheirArguments)
{
    QOVA_TEST_DATABASE(db);
    Manager::registerClass();
    const ComRegistry registry(home(QStringLiteral("registry.reg")));
    std::unique_ptr<QObject> object = registry.create(QString::fromLatin1(Manager::ProgID));
    ASSERT_TRUE(object);
    // The start-up's argument list: texts, the role as int, the user as text.
    const int ServerApp = 0;
    EXPECT_EQ(ComponentObject::invoke(*object, "Init",
                                      {db.connectionString(), QStringLiteral("MYSQL"), ServerApp, QString::number(0),
                                       home(QStringLiteral("QOVA.log"))})
                  .toInt(),
              1);
    EXPECT_TRUE(logText(QStringLiteral("QOVA[01].log")).contains(QStringLiteral("Template: Initialization routine completed.....")));
    EXPECT_EQ(ComponentObject::read(*object, "SelectedTemplate").toString(), QString());
    ComRegistry::unregisterClass(QString::fromLatin1(Manager::ProgID));
}
