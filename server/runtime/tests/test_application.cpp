#include "RuntimeFixture.h"

#include "common/ProgramFolder.h"
#include "platform/sink/QtMessageSink.h"
#include "server/compose/ComposeWindows.h"
#include "server/compose/frmPurgeDeleted.h"
#include "server/config/ConfigWindows.h"
#include "server/console/ConsoleList.h"
#include "server/console/frmConsole.h"
#include "server/console/frmViewLog.h"
#include "server/runtime/FrmLogin.h"
#include "server/runtime/ServerApplication.h"
#include "server/runtime/Service.h"
#include "server/runtime/SingleInstance.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/frmTray.h"
#include "server/runtime/tests/InstallationKeys.h"
#include "testing/Screenshot.h"
#include "testing/WarningCapture.h"
#include "testing/WindowDriving.h"
#include "testing/db/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>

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

enum class ShutdownWay { ShutdownAndExit, Scheduled, Sigterm };
constexpr ShutdownWay ShutdownWays[] = {ShutdownWay::ShutdownAndExit, ShutdownWay::Scheduled, ShutdownWay::Sigterm};
const char *const ShutdownWayNames[] = {"ShutdownAndExit", "Scheduled", "Sigterm"};

// Each case of a table (index, shut-down way) and its test name.
template <class Cases>
auto eachWay(const Cases &cases)
{
    return ::testing::Combine(::testing::Range(0, int(std::size(cases))), ::testing::ValuesIn(ShutdownWays));
}
template <class Cases>
auto caseNames(const Cases &cases)
{
    return [&cases](const ::testing::TestParamInfo<std::tuple<int, ShutdownWay>> &info) {
        return std::string(cases[std::get<0>(info.param)].name) + ShutdownWayNames[int(std::get<1>(info.param))];
    };
}

// Raises SIGTERM, once, when a message box whose text begins with `text`
// runs its loop.
class SignalAtBox
{
public:
    explicit SignalAtBox(QString text) : m_text(std::move(text))
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (m_came || !box || !box->text().startsWith(m_text))
                return;
            m_came = true;
            ::raise(SIGTERM);
        });
        m_watch.start(10);
    }
    bool came() const { return m_came; }

private:
    QString m_text;
    QTimer m_watch;
    bool m_came = false;
};

void shutDown(ServerApplication &app, ShutdownWay way)
{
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

    // Runs the main loop (its result in m_exitCode) with `open` queued on
    // the console; once a modal window for which `awaited` holds runs its own
    // loop, the shut-down comes `way`. Whether that window came; `shown` is it.
    bool runUntilShutDown(ServerApplication &app, const std::function<void(frmConsole &)> &open,
                          const std::function<bool(QWidget &)> &awaited, ShutdownWay way, QPointer<QWidget> &shown)
    {
        bool came = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (came || !modal || !awaited(*modal))
                return;
            came = true;
            shown = modal;
            shutDown(app, way);
        });
        watch.start(10);
        QTimer::singleShot(0, app.console(), [&] { open(*app.console()); });
        // The bound only keeps a broken run from hanging.
        QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
        m_exitCode = QApplication::exec();
        return came;
    }

    int m_exitCode = -1;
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

    // Taken before the main loop: the console must outlive it.
    const QPointer<frmConsole> console = app.console();

    const bool came = runUntilShutDown(
        app, window.open, [&](QWidget &modal) { return modal.inherits(window.windowClass); }, way, shown);
    EXPECT_EQ(m_exitCode, 0) << logText().toStdString();
    EXPECT_TRUE(RunningComponents::instance().isShuttingDown());
    ASSERT_TRUE(came) << window.windowClass << " never showed";
    ASSERT_FALSE(console.isNull()) << "the console went while the main loop still ran";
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

INSTANTIATE_TEST_SUITE_P(Windows, ShutdownWithAWindowOpen, eachWay(openWindows), caseNames(openWindows));

// A question open when the server shuts down, each way the shut-down comes:
// nobody answered it, so it answers No and what it asked about is left as it
// was. A box asked once the exit has begun answers No without showing.
namespace {

struct OpenQuestion {
    const char *name;
    const char *question; // how the box's text begins
    std::function<void(frmConsole &, ModalDriver &)> ask;
    // What the question was about, still in place; the log is read as a whole.
    std::function<::testing::AssertionResult(TestDatabase &db, const QString &log)> leftInPlace;
};

constexpr int OperatorId = 50;
constexpr int DeletedUserId = 51;

// Whether the statement, given the id, reads `expected`.
::testing::AssertionResult reads(TestDatabase &db, const char *sql, int id, int expected)
{
    const QVariant value = db.scalar(QString::fromLatin1(sql), {id});
    if (value.toInt() == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sql << " (" << id << "): " << value.toString().toStdString();
}

const OpenQuestion openQuestions[] = {
    {"DeleteUser", "Delete this User?",
     [](frmConsole &console, ModalDriver &) {
         console.selectNode(QStringLiteral("US"));
         console.ProcessNodeClick(QStringLiteral("US"));
         auto *list = console.findChild<QTreeWidget *>(QStringLiteral("lvwGeneral"));
         for (int i = 0; i < list->topLevelItemCount(); ++i) {
             if (ConsoleList::itemKey(*list->topLevelItem(i)) == QStringLiteral("US%1").arg(OperatorId))
                 list->setCurrentItem(list->topLevelItem(i));
         }
         triggerAction(*console.findChild<QToolBar *>(QStringLiteral("tlbMain")), "delete");
     },
     [](TestDatabase &db, const QString &) {
         return reads(db, "SELECT DELETED FROM SMS_USERS WHERE ID = ?", OperatorId, 0);
     }},
    {"PurgeUser", "Are you sure you want to purge user 'GONE' ?",
     [](frmConsole &console, ModalDriver &driver) {
         driver.on<frmPurgeDeleted>([](frmPurgeDeleted &purge) {
             auto *list = control<QTreeWidget>(purge, "lvwDataToPurge");
             const QList<QTreeWidgetItem *> gone = list->findItems(QStringLiteral("GONE"), Qt::MatchExactly);
             ASSERT_EQ(gone.size(), 1);
             list->setCurrentItem(gone.first());
             click(purge, "cmdDelete");
         });
         triggerAction(console, "mnuDeletedData");
     },
     [](TestDatabase &db, const QString &) {
         return reads(db, "SELECT COUNT(*) FROM SMS_USERS WHERE ID = ?", DeletedUserId, 1);
     }},
    {"ResetLog", "Are you sure you want to reset the log ",
     [](frmConsole &console, ModalDriver &driver) {
         driver.on<frmViewLog>([](frmViewLog &viewLog) {
             click(viewLog, "cmdDisplay"); // the server log
             click(viewLog, "cmdReset");
         });
         triggerAction(console, "mnuViewLogs");
     },
     [](TestDatabase &, const QString &log) {
         if (log.contains(QStringLiteral(" ORVANTE XUB Enterprise Server started.")))
             return ::testing::AssertionSuccess();
         return ::testing::AssertionFailure() << "the server log was reset:\n" << log.toStdString();
     }},
};

} // namespace

class ShutdownWithAQuestionOpen : public ShutdownWithAWindowOpen
{
};

TEST_P(ShutdownWithAQuestionOpen, AnswersNoAndLeavesItsSubjectInPlace)
{
    const OpenQuestion &question = openQuestions[std::get<0>(GetParam())];
    QOVA_TEST_DATABASE(db);
    install(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, BIND_MODE) VALUES ('gateway', 'S', 'A', 'Transceiver')"));
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, ADMIN, DELETED) VALUES "
                           "(?, 'OPERATOR', 'Operator', 0, 0), (?, 'GONE', 'Gone', 0, 1)"),
            {OperatorId, DeletedUserId});
    LoginDriver login(logInAsSystem);
    ServerApplication app({[] { return false; }, [] { return true; }});
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(runUntil([&] { return RuntimeState::instance().LoggedIn && app.console()->isVisible(); }))
        << logText().toStdString();
    // From here on the boxes show as on a desktop, for nobody to answer.
    MessageSink::setInstance(std::make_shared<QtMessageSink>());
    int askedAfterExit = 0;
    RunningComponents::instance().hooks().exit = [&] {
        QCoreApplication::exit(0);
        askedAfterExit = Service::ShowServerMessage(QStringLiteral("Asked after the exit began?"),
                                                    MessageSink::YesNo | MessageSink::Question);
    };

    ModalDriver driver;
    QPointer<QWidget> box;
    const bool came = runUntilShutDown(
        app, [&](frmConsole &console) { question.ask(console, driver); },
        [&](QWidget &modal) {
            auto *shown = qobject_cast<QMessageBox *>(&modal);
            return shown && shown->text().startsWith(QLatin1String(question.question));
        },
        std::get<1>(GetParam()), box);
    EXPECT_EQ(m_exitCode, 0) << logText().toStdString();
    ASSERT_TRUE(came) << question.question << " never showed";
    EXPECT_TRUE(box.isNull()) << "the box outlived its loop";
    EXPECT_TRUE(question.leftInPlace(db, logText()));
    EXPECT_EQ(askedAfterExit, MessageSink::No);
    EXPECT_TRUE(inOrder({QStringLiteral(" Unloading Console..."), QStringLiteral(" System Tray unloaded")}));
}

INSTANTIATE_TEST_SUITE_P(Questions, ShutdownWithAQuestionOpen, eachWay(openQuestions), caseNames(openQuestions));

// A second start while the server runs says so in a box and ends. Ended by
// a signal while that box is open, it stops nothing of the running server's
// and writes no log line: it has no log.
TEST_F(ApplicationTest, ASecondStartEndedWhileItsBoxIsOpenStopsNothingAndWritesNoLogLine)
{
    SingleInstance running(programFolder());
    ASSERT_FALSE(running.anotherInstanceRunning()); // the running server's lock
    RuntimeState::instance().ServerLogFile.clear(); // a start names it only once it runs
    const WarningCapture warnings;
    auto sink = std::make_shared<QtMessageSink>();
    ServerApplication app({[] { return false; }, [] { return true; }, [sink] { return sink; }});

    const SignalAtBox signal(QStringLiteral("An instance of ORVANTE Notification Server"));
    // The bound only keeps a broken run from hanging; it is not what ends it.
    bool bounded = false;
    QTimer::singleShot(20000, [&] {
        bounded = true;
        if (QWidget *open = QApplication::activeModalWidget())
            open->close();
    });

    EXPECT_FALSE(app.start());
    EXPECT_TRUE(signal.came());
    EXPECT_FALSE(bounded) << "the box stayed open after the signal";
    EXPECT_FALSE(RunningComponents::instance().isShuttingDown());
    EXPECT_EQ(m_exits, 0);
    const QStringList notWritten = warnings.matching(QStringLiteral("Log line not written"));
    EXPECT_TRUE(notWritten.isEmpty()) << notWritten.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + QStringLiteral("/QOVA[01].log")));
}

// A question of the start itself open when the server shuts down: it
// answers No, and the start goes no further, so nothing is left running
// that the shut-down has already stopped.
TEST_F(ApplicationTest, AStartQuestionOpenAtTheShutdownEndsTheStart)
{
    QOVA_TEST_DATABASE(db);
    install(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, BIND_MODE) VALUES ('gateway', 'S', 'A', 'Transceiver')"));
    auto sink = std::make_shared<QtMessageSink>();
    ServerApplication app({[] { return false; }, [] { return true; }, [sink] { return sink; }});
    RunningComponents::instance().hooks().exit = [] { QCoreApplication::exit(0); };

    const SignalAtBox signal(QStringLiteral("No Jobs are defined!"));
    // Started from the main loop, as the splash's delay has it in the program.
    bool started = false;
    QTimer::singleShot(0, [&] { started = app.start(); });
    // The bound only keeps a broken run from hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });
    EXPECT_EQ(QApplication::exec(), 0) << logText().toStdString();

    EXPECT_TRUE(started);
    ASSERT_TRUE(signal.came()) << logText().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_JOBS")).toInt(), 0) << "the question was answered Yes";
    EXPECT_TRUE(inOrder({QStringLiteral(" Loading autostart Jobs..."), QStringLiteral(" Database job shut down"),
                         QStringLiteral(" System Tray unloaded"),
                         QStringLiteral(" Server start abandoned: the server is shutting down.")}))
        << logText().toStdString();
    for (const char *line : {" Starting database job for processing occurence events...",
                             " Loading Message Processor Engine.", " ORVANTE XUB Enterprise Server started."})
        EXPECT_FALSE(logLines().contains(QString::fromLatin1(line))) << line << " after the shut-down";
    const QStringList calls = StandInJournal::instance().entries();
    EXPECT_FALSE(calls.join(u'\n').contains(QStringLiteral("StartManager"))) << calls.join(u'\n').toStdString();
    QStringList procedures;
    for (const TestDatabase::NotificationCall &call : db.notificationCalls())
        procedures << call.procedure;
    EXPECT_FALSE(procedures.contains(QStringLiteral("START_OCCURENCE_JOB"))) << procedures.join(u' ').toStdString();
}
