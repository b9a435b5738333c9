#include "server/runtime/frmTray.h"

#include "server/console/frmConsole.h"
#include "server/runtime/FrmLogin.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "server/runtime/frmWarnShutdown.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QSystemTrayIcon>

namespace {

QIcon stateIcon(bool running)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(running ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xc0, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    return QIcon(pixmap);
}

// Shown and no longer minimised (its other states kept, `add` added), on
// top and active.
void bringToFront(QWidget &window, Qt::WindowStates add = {})
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | add);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

frmTray::frmTray(std::function<frmConsole *()> consoleWindow, QObject *parent)
    : QObject(parent), m_console(std::move(consoleWindow)), m_login([this] { return runLogin(); }),
      m_trayAvailable(&QSystemTrayIcon::isSystemTrayAvailable), m_schedule(this)
{
}

bool frmTray::runLogin()
{
    FrmLogin login;
    m_loginWindow = &login;
    login.raise();
    login.exec();
    return RuntimeState::instance().LoggedIn;
}

frmTray::~frmTray()
{
    unload();
    delete m_menu;
}

void frmTray::load()
{
    m_menu = new QMenu(QStringLiteral("Open Console"));
    QAction *open = m_menu->addAction(QStringLiteral("&Open Console"), this, &frmTray::mnuOpen);
    m_menu->addSeparator()->setVisible(false);
    m_start = m_menu->addAction(QStringLiteral("Start Service"), this, &frmTray::mnuStart);
    m_stop = m_menu->addAction(QStringLiteral("Stop Service"), this, &frmTray::mnuStop);
    m_menu->addSeparator()->setVisible(false);
    QAction *exit = m_menu->addAction(QStringLiteral("Shutdown and &Exit"), this, &frmTray::mnuExit);
    m_start->setVisible(false);
    m_stop->setVisible(false);
    exit->setVisible(false);
    Q_UNUSED(open);

    if (m_trayAvailable && m_trayAvailable() && !RuntimeState::instance().Headless) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                mnuOpen();
        });
        m_icon->show();
    } else {
        Service::LogLine(QStringLiteral(" Notification area not available, running without the icon."));
    }
    setState(true);

    if (!RuntimeState::instance().Headless) {
        m_schedule.setShowWarning([](qint16 seconds) {
            frmWarnShutdown warning(seconds);
            warning.exec();
        });
    }
    m_schedule.load();
}

void frmTray::unload()
{
    m_schedule.unload();
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
}

void frmTray::setState(bool running)
{
    m_tip = QString::fromLatin1(running ? RunningTip : StoppedTip);
    if (m_icon) {
        m_icon->setIcon(stateIcon(running));
        m_icon->setToolTip(m_tip);
    }
    if (m_start)
        m_start->setEnabled(!running);
    if (m_stop)
        m_stop->setEnabled(running);
}

void frmTray::mnuOpen()
{
    try {
        frmConsole *console = nullptr;
        if (RuntimeState::instance().LoggedIn) {
            console = m_console ? m_console() : nullptr;
            if (!console)
                return;
            // Visible includes minimised: it comes back maximized.
            if (console->isVisible())
                bringToFront(*console, Qt::WindowMaximized);
            else
                bringToFront(*console);
            return;
        }
        // A login already open comes to the front in its normal state; no
        // second one opens.
        if (m_loggingIn) {
            if (m_loginWindow) {
                m_loginWindow->setWindowState(Qt::WindowNoState);
                bringToFront(*m_loginWindow);
            }
            return;
        }
        m_loggingIn = true;
        const auto done = qScopeGuard([this] { m_loggingIn = false; });
        if (m_login && m_login()) {
            console = m_console ? m_console() : nullptr;
            if (console)
                bringToFront(*console);
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while opening the Server Console. Sub: mnuOpen_Click"),
                                 false);
    }
}

void frmTray::mnuStart()
{
    setState(true);
}

void frmTray::mnuStop()
{
    setState(false);
}

void frmTray::mnuExit()
{
    RunningComponents::instance().ShutdownServer();
}
