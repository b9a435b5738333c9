#include "RuntimeFixture.h"

#include "common/CTimeout.h"
#include "server/console/frmConsole.h"
#include "server/runtime/FrmLogin.h"
#include "server/runtime/ScheduledShutdown.h"
#include "server/runtime/ServerRequests.h"
#include "server/runtime/frmAbout.h"
#include "server/runtime/frmSplash.h"
#include "server/runtime/frmStatus.h"
#include "server/runtime/frmTray.h"
#include "testing/WindowDriving.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class WindowsTest : public RuntimeFixture
{
protected:
    void SetUp() override
    {
        RuntimeFixture::SetUp();
        RuntimeState::instance().Headless = true;
    }
    void TearDown() override
    {
        CTimeout::setTimeUnitMs(1000);
        RuntimeFixture::TearDown();
    }
};

TEST_F(WindowsTest, ConsoleCloseHidesLogsAndEndsTheLogin)
{
    frmConsole console;
    EXPECT_EQ(console.windowTitle(), QStringLiteral("ORVANTE Notification Server Management Console"));
    console.show();
    RuntimeState::instance().LoggedIn = true;
    console.close();
    EXPECT_FALSE(console.isVisible());
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral(" Console hidden...")});

    // The tray's open: nobody logged in, so the login comes first.
    int logins = 0;
    frmTray tray([&console] { return &console; });
    tray.load();
    EXPECT_TRUE(logText().contains(QStringLiteral(" Notification area not available, running without the icon.")));
    EXPECT_EQ(tray.toolTip(), QStringLiteral("ORVANTE Notification Server - [Running]"));
    QStringList visible;
    for (QAction *a : tray.menu()->actions()) {
        if (a->isVisible())
            visible << a->text();
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("&Open Console")});
    tray.setLoginRunner([&] {
        ++logins;
        return false;
    });
    tray.mnuOpen();
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(console.isVisible());
    tray.setLoginRunner([&] {
        ++logins;
        RuntimeState::instance().LoggedIn = true;
        return true;
    });
    tray.mnuOpen();
    EXPECT_TRUE(console.isVisible());
    tray.mnuOpen(); // logged in: no second login
    EXPECT_EQ(logins, 2);
    tray.mnuStop();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("ORVANTE Notification Server - [Stopped]"));
    console.unload();
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);
}

TEST_F(WindowsTest, MinimisingKeepsTheLoginAndOpenConsoleBringsTheConsoleBack)
{
    RuntimeState &s = RuntimeState::instance();
    frmConsole console;
    frmTray tray([&console] { return &console; });
    tray.load();
    int logins = 0;
    tray.setLoginRunner([&] {
        ++logins;
        s.LoggedIn = true;
        return true;
    });
    // Another window in front before each opening.
    QWidget other;
    auto otherInFront = [&other] {
        other.show();
        other.activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
    };
    auto inFront = [&console] {
        QCoreApplication::processEvents();
        return console.isVisible() && !console.isMinimized() && QApplication::activeWindow() == &console;
    };
    otherInFront();
    tray.mnuOpen();
    EXPECT_TRUE(inFront());
    EXPECT_EQ(logins, 1);

    console.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(console.isMinimized());
    EXPECT_TRUE(s.LoggedIn);
    otherInFront();
    tray.mnuOpen();
    EXPECT_TRUE(inFront());
    EXPECT_TRUE(console.isMaximized());
    EXPECT_EQ(logins, 1);

    // Minimised, then closed: the login ends, and after the next one the
    // console shows in front, not minimised.
    console.showMinimized();
    QCoreApplication::processEvents();
    console.close();
    EXPECT_FALSE(s.LoggedIn);
    otherInFront();
    tray.mnuOpen();
    EXPECT_TRUE(inFront());
    EXPECT_EQ(logins, 2);
    console.unload();
}

TEST_F(WindowsTest, OpenConsoleWhileTheLoginIsOpenBringsThatLoginToTheFront)
{
    frmConsole console;
    frmTray tray([&console] { return &console; });
    tray.load(); // the real login window
    auto openLogins = [] {
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            open += qobject_cast<FrmLogin *>(w) && w->isVisible() ? 1 : 0;
        return open;
    };
    bool driven = false;
    ModalDriver driver;
    driver.on<FrmLogin>([&](FrmLogin &login) {
        driven = true;
        EXPECT_EQ(tray.loginWindow(), &login);
        login.showMinimized();
        QCoreApplication::processEvents();
        // A second login that opens is noted and cancelled, so that the
        // call below returns either way.
        int secondLogins = 0;
        QTimer second;
        QObject::connect(&second, &QTimer::timeout, [&] {
            auto *open = qobject_cast<FrmLogin *>(QApplication::activeModalWidget());
            if (open && open != &login) {
                ++secondLogins;
                open->cmdCancel()->click();
            }
        });
        second.start(0);
        tray.mnuOpen(); // again, while this login is open
        QCoreApplication::processEvents();
        second.stop();
        EXPECT_EQ(secondLogins, 0) << "a second login opened";
        EXPECT_EQ(openLogins(), 1);
        EXPECT_FALSE(login.isMinimized());
        EXPECT_EQ(QApplication::activeWindow(), &login);
        login.cmdCancel()->click();
    });
    tray.mnuOpen();
    EXPECT_TRUE(driven);
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);
    EXPECT_FALSE(console.isVisible());
    EXPECT_EQ(tray.loginWindow(), nullptr);
}

TEST_F(WindowsTest, LoginWindowCancelAndMaskedPassword)
{
    FrmLogin login;
    EXPECT_EQ(login.windowTitle(), QStringLiteral("ORVANTE Notification Server Console - Login"));
    EXPECT_EQ(login.txtPassword()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.txtPassword()->maxLength(), 50);
    EXPECT_EQ(login.txtUsername()->maxLength(), 50);
    QTimer::singleShot(0, &login, [&login] { login.cmdCancel()->click(); });
    EXPECT_EQ(login.exec(), QDialog::Rejected);
    EXPECT_FALSE(RuntimeState::instance().LoggedIn);
    // Empty name: the box, the window stays.
    login.cmdOK()->click();
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Please enter the User Name.")});
}

TEST_F(WindowsTest, RequestsIgnoreOtherNodesAndBlankIds)
{
    int runs = 0;
    ServerRequests::setRunner([&](const QString &, const QString &, const QString &, const QString &) { ++runs; });
    RuntimeState::instance().RequestResult = 5;
    ServerRequests::StartObject(QStringLiteral("US"), QStringLiteral("3"), QStringLiteral("user"));
    ServerRequests::StartObject(QStringLiteral("AC"), QStringLiteral("  "), QStringLiteral("c"));
    ServerRequests::StopObject(QStringLiteral("JB"), QString(), QStringLiteral("j"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 5);
    QString text;
    ServerRequests::setRunner([&](const QString &, const QString &, const QString &id, const QString &t) {
        ++runs;
        text = t + u'|' + id;
    });
    ServerRequests::StopObject(QStringLiteral("MP"), QStringLiteral("9"), QStringLiteral("x"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(text, QStringLiteral("ORVANTE Notification Server is attempting to stop Message Processor Engine|"));
    EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 0);

    // A carried-out request never shows the last one's success: the result is
    // 0 before the stand-by window opens, and stays 0 when it writes nothing.
    struct Carried {
        bool start;
        const char *type;
        const char *id;
        const char *request; // action|kind|id as the window gets it
    };
    const Carried carried[] = {
        {true, "AC", "4", "start|account|4"},
        {false, "AC", " 4 ", "stop|account| 4 "},
        {true, "JB", "7", "start|job|7"},
        {false, "JB", "7", "stop|job|7"},
        {true, "MP", "", "start|messageprocessor|"},
    };
    for (const Carried &c : carried) {
        SCOPED_TRACE(c.request);
        QString got;
        QVariant resultSeen;
        ServerRequests::setRunner([&](const QString &action, const QString &kind, const QString &id, const QString &) {
            got = action + u'|' + kind + u'|' + id;
            resultSeen = RuntimeState::instance().RequestResult;
        });
        RuntimeState::instance().RequestResult = 1;
        const QString type = QString::fromLatin1(c.type);
        const QString id = QString::fromLatin1(c.id);
        if (c.start)
            ServerRequests::StartObject(type, id, QStringLiteral("n"));
        else
            ServerRequests::StopObject(type, id, QStringLiteral("n"));
        EXPECT_EQ(got, QString::fromLatin1(c.request));
        EXPECT_EQ(resultSeen.toInt(), 0);
        EXPECT_EQ(RuntimeState::instance().RequestResult.toInt(), 0);
    }
    ServerRequests::setRunner({});

    frmStatus status(QStringLiteral("start"), QStringLiteral("job"), QStringLiteral("1"),
                     QStringLiteral("ORVANTE Notification Server is attempting to start Job J"));
    EXPECT_EQ(status.statusLabel(),
              QStringLiteral("ORVANTE Notification Server is attempting to start Job J.\r\n\r\nPlease stand by....."));
    EXPECT_EQ(status.MainTimer()->interval(), 500);
    EXPECT_TRUE(status.MainTimer()->isSingleShot());
}

TEST_F(WindowsTest, AboutBoxTextsAndNoSystemInformation)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About ORVANTE Notification Server"));
    EXPECT_TRUE(about.versionText().startsWith(QStringLiteral("Version 1.0.0\r\n")));
    EXPECT_TRUE(about.versionText().contains(QStringLiteral("\r\nFor 32 bit Windows Version\r\n")));
    frmAbout::StartSysInfo();
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(m_sink->lastCall().style, 16);
}

TEST_F(WindowsTest, ScheduledShutdownWarnsThenShutsDownOnTheSecondTick)
{
    CTimeout::setTimeUnitMs(10);
    RuntimeState &s = RuntimeState::instance();
    s.ShutdownScheduleText = QStringLiteral("DL,,") + QTime::currentTime().addSecs(40).toString(QStringLiteral("H:mm:ss"))
        + QStringLiteral(",5");
    ScheduledShutdown schedule;
    bool warningOpenAtShutdown = false;
    bool warningOpen = false;
    RunningComponents::instance().hooks().exit = [&] {
        ++m_exits;
        warningOpenAtShutdown = warningOpen;
    };
    schedule.setShowWarning([&](qint16 seconds) {
        EXPECT_EQ(seconds, 5);
        warningOpen = true;
        QElapsedTimer t;
        t.start();
        while (m_exits == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        warningOpen = false;
    });
    schedule.load();
    EXPECT_TRUE(schedule.shutDownTimer().isArmed());
    EXPECT_TRUE(schedule.systemCheckTimer().isArmed());
    QElapsedTimer t;
    t.start();
    while (m_exits == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m_exits, 1);
    EXPECT_TRUE(warningOpenAtShutdown);
    EXPECT_TRUE(inOrder({QStringLiteral(" Scheduled shut down of ORVANTE Notification Server activated..."),
                         QStringLiteral(" Unloading System Tray...")}));
}

TEST_F(WindowsTest, MalformedScheduleArmsNothingAndTheLoadFinishes)
{
    RuntimeState::instance().ShutdownScheduleText = QStringLiteral("DL,,25:00");
    ScheduledShutdown schedule;
    schedule.load();
    EXPECT_FALSE(schedule.shutDownTimer().isArmed());
    EXPECT_TRUE(schedule.systemCheckTimer().isArmed());
    EXPECT_EQ(schedule.systemCheckTimer().TimeOutValue(), 60);
    EXPECT_TRUE(logText().contains(QStringLiteral("Error occured while loading the shutdown schedule")));
    // A first run arms nothing either.
    RuntimeState::instance().ShutdownScheduleText = QStringLiteral("DL,,") + QTime::currentTime().addSecs(3600).toString(QStringLiteral("H:mm"));
    RuntimeState::instance().FirstRun = true;
    ScheduledShutdown first;
    first.load();
    EXPECT_FALSE(first.shutDownTimer().isArmed());
}

TEST_F(WindowsTest, SplashRunsTheSequenceOnceAfterItsDelayThenCloses)
{
    // Three seconds unless a shorter wait is named for a test.
    const struct {
        const char *value;
        int ms;
    } delays[] = {{nullptr, 3000}, {"0", 0}, {"250", 250}, {"3000", 3000}, {"5000", 3000}, {"-1", 3000}, {"soon", 3000}};
    for (const auto &d : delays) {
        SCOPED_TRACE(d.value ? d.value : "unset");
        if (d.value)
            qputenv("QOVA_SPLASH_MS", d.value);
        else
            qunsetenv("QOVA_SPLASH_MS");
        EXPECT_EQ(frmSplash::splashDelayMs(), d.ms);
    }

    qputenv("QOVA_SPLASH_MS", "0");
    int runs = 0;
    QPointer<frmSplash> splash = new frmSplash([&runs](frmSplash &s) {
        ++runs;
        s.setProgress(QStringLiteral("Loading console..."));
        QCoreApplication::processEvents(); // a second tick must not run the sequence again
    });
    qunsetenv("QOVA_SPLASH_MS");
    EXPECT_TRUE(splash->SplashTimer()->isSingleShot());
    EXPECT_EQ(splash->SplashTimer()->interval(), 0);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    splash->show();
    for (int i = 0; i < 200 && splash; ++i)
        QTest::qWait(5);
    EXPECT_TRUE(splash.isNull()); // closed and deleted
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
