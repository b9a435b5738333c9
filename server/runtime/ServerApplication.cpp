#include "server/runtime/ServerApplication.h"

#include "common/ProgramFolder.h"
#include "platform/sink/QtMessageSink.h"
#include "server/console/ConsoleWindows.h"
#include "server/console/frmConsole.h"
#include "server/runtime/ComponentStartSequence.h"
#include "server/runtime/HeadlessMessageSink.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/SignalNotifier.h"
#include "server/runtime/SingleInstance.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/frmSplash.h"
#include "server/runtime/frmTray.h"
#include "server/runtime/frmWarnShutdown.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

ServerApplication::Desktop ServerApplication::platformDesktop()
{
    return {&QSystemTrayIcon::isSystemTrayAvailable, [] { return !isHeadlessPlatform(); }, {}};
}

ServerApplication::ServerApplication(QObject *parent) : ServerApplication(platformDesktop(), parent) {}

ServerApplication::ServerApplication(Desktop desktop, QObject *parent)
    : QObject(parent), m_desktop(std::move(desktop))
{
}

ServerApplication::~ServerApplication()
{
    // Connections and component objects go while the application object
    // still exists.
    m_tray.reset();
    m_console.reset();
    RunningComponents::reset();
    RuntimeState::reset();
}

bool ServerApplication::isHeadlessPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

frmConsole *ServerApplication::console()
{
    if (!m_console)
        m_console = std::make_unique<frmConsole>();
    return m_console.get();
}

bool ServerApplication::start()
{
    RuntimeState &state = RuntimeState::instance();
    state.Headless = isHeadlessPlatform();
    if (m_desktop.messageSink)
        MessageSink::setInstance(m_desktop.messageSink());
    else if (state.Headless)
        MessageSink::setInstance(std::make_shared<HeadlessMessageSink>());
    else
        MessageSink::setInstance(std::make_shared<QtMessageSink>());

    RunningComponents::ShutdownHooks &hooks = RunningComponents::instance().hooks();
    hooks.endQuestions = [] { MessageSink::instance().closeAll(); };
    hooks.unloadWarningWindows = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *warning = qobject_cast<frmWarnShutdown *>(w))
                warning->reject();
        }
    };
    hooks.unloadConsole = [this] {
        // The open windows close first and their loops return as control
        // unwinds to them; the console itself goes only once the main loop
        // has ended, never from under a running dialog.
        ConsoleWindows::closeAll();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(w);
            if (dialog && dialog->isVisible() && dialog->isModal())
                dialog->reject();
        }
        if (m_console)
            m_console->unload();
    };
    hooks.unloadTray = [this] {
        if (m_tray)
            m_tray->unload();
    };

    m_signals = new SignalNotifier(this);
    connect(m_signals, &SignalNotifier::terminationRequested, this, [this] {
        // A copy that found the server running has started nothing and has
        // no log: its question closes and it ends.
        if (m_anotherRunning)
            MessageSink::instance().closeAll();
        else
            RunningComponents::instance().ShutdownServer();
    });

    m_instance = std::make_unique<SingleInstance>(programFolder());
    m_instance->setConsoleRequestHandler([this] { openConsoleWithoutTray(); });
    StartupSequence::Hooks startup;
    startup.anotherInstanceRunning = [this] {
        m_anotherRunning = m_instance->anotherInstanceRunning();
        return m_anotherRunning;
    };
    startup.showSplash = [this] {
        m_splash = new frmSplash([this](frmSplash &splash) { runStartSequence(splash); });
        m_splash->show();
    };
    return StartupSequence::Main(startup);
}

void ServerApplication::runStartSequence(frmSplash &splash)
{
    ComponentStartSequence::Hooks hooks;
    hooks.showProgress = [&splash](const QString &text) { splash.setProgress(text); };
    hooks.loadTray = [this] {
        m_tray = std::make_unique<frmTray>([this] { return console(); });
        m_tray->setTrayAvailable(m_desktop.trayAvailable);
        m_tray->load();
    };
    hooks.loadConsole = [this] { console(); };
    ComponentStartSequence(hooks).run();
    openConsoleWithoutTray();
}

void ServerApplication::openConsoleWithoutTray()
{
    if (!m_desktop.displayPresent || !m_desktop.displayPresent())
        return;
    if (m_desktop.trayAvailable && m_desktop.trayAvailable())
        return;
    // After the splash has closed, and outside the socket's handler: the
    // login is modal. A login already open comes to the front instead.
    QTimer::singleShot(0, this, [this] {
        if (!m_tray)
            return;
        if (m_openingConsole) {
            if (QWidget *open = QApplication::activeModalWidget()) {
                open->raise();
                open->activateWindow();
            }
            return;
        }
        m_openingConsole = true;
        m_tray->mnuOpen();
        m_openingConsole = false;
    });
}
