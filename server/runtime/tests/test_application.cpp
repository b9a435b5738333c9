#include "RuntimeFixture.h"

#include "common/ProgramFolder.h"
#include "server/compose/ComposeWindows.h"
#include "server/config/ConfigWindows.h"
#include "server/console/frmConsole.h"
#include "server/runtime/FrmLogin.h"
#include "server/runtime/ServerApplication.h"
#include "server/runtime/SingleInstance.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/frmTray.h"
#include "server/runtime/tests/InstallationKeys.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>

#include <csignal>
#include <functional>

namespace {

// Answers each console login that opens, from the event loop the login runs:
// counts it and hands it to `act` (which must close it).
class LoginDriver
{
public:
    explicit LoginDriver(std::function<void(FrmLogin &)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *login = qobject_cast<FrmLogin *>(w);
                if (login && login->isVisible() && login != m_current) {
                    m_current = login;
                    ++m_logins;
                    m_act(*login);
                }
            }
        });
        m_timer.start(10);
    }

    void setAction(std::function<void(FrmLogin &)> act) { m_act = std::move(act); }
    int logins() const { return m_logins; }

private:
    std::function<void(FrmLogin &)> m_act;
    QTimer m_timer;
    QPointer<FrmLogin> m_current;
    int m_logins = 0;
};

void logInAsSystem(FrmLogin &login)
{
    login.txtUsername()->setText(QStringLiteral("SYSTEM"));
    login.txtPassword()->setText(QString::fromLatin1(StartupSequence::DefaultSystemPassword));
    login.cmdOK()->click();
}

void cancel(FrmLogin &login)
{
    login.cmdCancel()->click();
}

// Runs events until `done`; the bound only keeps a broken run from hanging.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// The whole program in this process, over the test's database and the
// stand-in components, on a desktop as the test names it.
class ApplicationTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        qputenv("QOVA_SPLASH_MS", "0");
    }
    void TearDown() override
    {
        qunsetenv("QOVA_SPLASH_MS");
        RuntimeFixture::TearDown();
    }

    // The settings of an installed server: the ERP key and the server's key.
    static void install(const TestDatabase &db) { InstallationKeys::writeBoth(db); }

    static bool started(const ServerApplication &app) { return app.tray() != nullptr && app.splash() == nullptr; }
};

TEST_F(ApplicationTest, WithoutANotificationAreaTheLoginOpensAfterTheStartAndOnASecondStart)
{
    QOVA_TEST_DATABASE(db);
    install(db);
    LoginDriver driver([](FrmLogin &login) {
        saveScreenshot(login, QStringLiteral("FrmLogin"));
        logInAsSystem(login);
    });
    ServerApplication app({[] { return false; }, [] { return true; }});
    ASSERT_TRUE(app.start());

    // The first start: the login opens by itself and SYSTEM gets in.
    ASSERT_TRUE(runUntil([&] { return RuntimeState::instance().LoggedIn; })) << logText().toStdString();
    EXPECT_EQ(driver.logins(), 1);
    EXPECT_TRUE(app.console()->isVisible());
    EXPECT_EQ(app.tray()->icon(), nullptr);
    EXPECT_TRUE(inOrder({QStringLiteral(" Notification area not available, running without the icon."),
                         QStringLiteral(" ORVANTE XUB Enterprise Server started.")}));

    // Closed, the console only hides; a second start brings the login back.
    app.console()->close();
    EXPECT_FALSE(app.console()->isVisible());
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);
    driver.setAction(cancel);
    SingleInstance second(programFolder());
    EXPECT_TRUE(second.anotherInstanceRunning());
    ASSERT_TRUE(runUntil([&] { return driver.logins() == 2; }));
    EXPECT_FALSE(app.console()->isVisible());
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);

    // Logged in again, a second start shows the console without a login.
    driver.setAction(logInAsSystem);
    EXPECT_TRUE(second.anotherInstanceRunning());
    ASSERT_TRUE(runUntil([&] { return app.console()->isVisible(); }));
    EXPECT_EQ(driver.logins(), 3);
    EXPECT_TRUE(second.anotherInstanceRunning());
    ASSERT_TRUE(runUntil([&] { return app.console()->isMaximized(); }));
    EXPECT_EQ(driver.logins(), 3);
}

TEST_F(ApplicationTest, HeadlessNothingOpens)
{
    QOVA_TEST_DATABASE(db);
    install(db);
    LoginDriver driver(cancel);
    ServerApplication app({[] { return false; }, [] { return false; }});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(runUntil([&] { return started(app); })) << logText().toStdString();
    QCoreApplication::processEvents(); // what the start may have queued
    EXPECT_EQ(driver.logins(), 0);
    EXPECT_FALSE(app.console()->isVisible());
    EXPECT_TRUE(logText().contains(QStringLiteral(" Notification area not available, running without the icon.")));
}

// A console window open when the server shuts down, each way the shut-down
// comes: the window is closed, its loop returns, the program ends with exit
// status 0 and the console goes only once the main loop has ended.
namespace {

struct OpenWindow {
    const char *name;
    const char *windowClass;
    std::function<void(frmConsole &)> open;
};

void triggerAction(QWidget &parent, const char *name)
{
    QAction *action = parent.findChild<QAction *>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

const OpenWindow openWindows[] = {
    {"UserEditor", "frmUser",
     [](frmConsole &console) {
         console.selectNode(QStringLiteral("US"));
         console.ProcessNodeClick(QStringLiteral("US"));
         triggerAction(*console.findChild<QToolBar *>(QStringLiteral("tlbMain")), "add");
     }},
    {"Composer", "frmNewSms", [](frmConsole &console) { triggerAction(console, "mnuNewSMS"); }},
    {"ViewLogs", "frmViewLog", [](frmConsole &console) { triggerAction(console, "mnuViewLogs"); }},
    {"About", "frmAbout", [](frmConsole &console) { triggerAction(console, "mnuAbout"); }},
};

enum class ShutdownWay { ShutdownAndExit, Scheduled, Sigterm };

} // namespace

class ShutdownWithAWindowOpen : public ApplicationTest,
                                public ::testing::WithParamInterface<std::tuple<int, ShutdownWay>>
{
protected:
    void SetUp() override
    {
        ApplicationTest::SetUp();
        ComposeWindows::install();
        ConfigWindows::install();
    }
};

TEST_P(ShutdownWithAWindowOpen, EndsWithExitZeroAndTheComponentsStoppedInOrder)
{
    const OpenWindow &window = openWindows[std::get<0>(GetParam())];
    const ShutdownWay way = std::get<1>(GetParam());
    QOVA_TEST_DATABASE(db);
    install(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, BIND_MODE) VALUES ('gateway', 'S', 'A', 'Transceiver')"));
    LoginDriver driver(logInAsSystem);
    ServerApplication app({[] { return false; }, [] { return true; }});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(runUntil([&] { return RuntimeState::instance().LoggedIn && app.console()->isVisible(); }))
        << logText().toStdString();
    // The program's end, as main() has it; by then the window is closed.
    QPointer<QWidget> shown;
    bool shownAtExit = false;
    RunningComponents::instance().hooks().exit = [&] {
        shownAtExit = shown && shown->isVisible();
        QCoreApplication::exit(0);
    };
    db.exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) SELECT U.ID, A.ID FROM SMS_USERS U, "
                           "SMS_ACCOUNT A WHERE U.NAME = 'SYSTEM'")); // the composer's sending rights

    // Once the window runs its own loop, the shut-down comes.
    bool came = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (came || !modal || !modal->inherits(window.windowClass))
            return;
        came = true;
        shown = modal;
        switch (way) {
        case ShutdownWay::ShutdownAndExit:
            app.tray()->mnuExit();
            break;
        case ShutdownWay::Scheduled: // the warning period's two timeouts
            emit app.tray()->schedule().shutDownTimer().Timeout();
            emit app.tray()->schedule().shutDownTimer().Timeout();
            break;
        case ShutdownWay::Sigterm:
            ::raise(SIGTERM);
            break;
        }
    });
    watch.start(10);
    QTimer::singleShot(0, app.console(), [&] { window.open(*app.console()); });
    // The bound only keeps a broken run from hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });

    EXPECT_EQ(QApplication::exec(), 0) << logText().toStdString();
    EXPECT_TRUE(RunningComponents::instance().isShuttingDown());
    ASSERT_TRUE(came) << window.windowClass << " never showed";
    EXPECT_FALSE(shownAtExit) << "the window was still open when the program ended";
    EXPECT_TRUE(shown.isNull()) << "the window outlived its loop";
    EXPECT_FALSE(app.console()->isVisible());
    EXPECT_TRUE(inOrder({QStringLiteral(" ORVANTE XUB Enterprise Server started."),
                         QStringLiteral(" Shutting down active SMPP connections..."),
                         QStringLiteral(" SMPP service shut down."), QStringLiteral(" GSM service shut down."),
                         QStringLiteral(" Database job shut down"), QStringLiteral(" Unloading warning windows..."),
                         QStringLiteral(" Warning windows unloaded"), QStringLiteral(" Unloading Console..."),
                         QStringLiteral(" Console unloaded"), QStringLiteral(" Unloading System Tray..."),
                         QStringLiteral(" System Tray unloaded")}));
    const QStringList calls = StandInJournal::instance().entries();
    const auto at = [&](const char *call) {
        return calls.indexOf(QRegularExpression(QStringLiteral("^") + QLatin1String(call) + QStringLiteral("\\b.*")));
    };
    EXPECT_GE(at("StopSMPP"), 0) << calls.join(u'\n').toStdString();
    EXPECT_LT(at("StopSMPP"), at("StopManager")) << calls.join(u'\n').toStdString();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, ShutdownWay>> &info)
{
    static const char *const ways[] = {"ShutdownAndExit", "Scheduled", "Sigterm"};
    return std::string(openWindows[std::get<0>(info.param)].name) + ways[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Windows, ShutdownWithAWindowOpen,
                         ::testing::Combine(::testing::Range(0, int(std::size(openWindows))),
                                            ::testing::Values(ShutdownWay::ShutdownAndExit, ShutdownWay::Scheduled,
                                                              ShutdownWay::Sigterm)),
                         caseName);
