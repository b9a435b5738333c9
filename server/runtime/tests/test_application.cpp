#include "RuntimeFixture.h"

#include "common/ProgramFolder.h"
#include "server/console/frmConsole.h"
#include "server/runtime/FrmLogin.h"
#include "server/runtime/ServerApplication.h"
#include "server/runtime/SingleInstance.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/frmTray.h"
#include "testing/Screenshot.h"
#include "testing/db/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
    static void install(const TestDatabase &db)
    {
        const clsUtility util;
        const QString source = db.host() + u':' + QString::number(db.port()) + u'/' + db.name();
        ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"),
                                               util.Encode(db.user() + u';' + db.password() + u';' + source)));
        ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), QStringLiteral("MYSQL")));
        ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("ConParam"), db.connectionString(), true));
        ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("DBType"), QStringLiteral("MYSQL"), false));
    }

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
