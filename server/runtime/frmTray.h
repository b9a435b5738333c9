#pragma once

#include "server/runtime/ScheduledShutdown.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;
class frmConsole;

// The notification-area icon with its menu, and the scheduled shut-down.
// Without a notification area (a headless server) the program runs on
// without the icon.
class frmTray : public QObject
{
    Q_OBJECT

public:
    static constexpr auto RunningTip = "ORVANTE Notification Server - [Running]";
    static constexpr auto StoppedTip = "ORVANTE Notification Server - [Stopped]";

    // consoleWindow gives the console (creating it when needed).
    explicit frmTray(std::function<frmConsole *()> consoleWindow, QObject *parent = nullptr);
    ~frmTray() override;

    void load();
    void unload();

    // Runs the login and tells whether a user is now logged in; by default
    // a modal FrmLogin.
    void setLoginRunner(std::function<bool()> runner) { m_login = std::move(runner); }
    // The login window while it is open (the default runner's).
    QWidget *loginWindow() const { return m_loginWindow; }

    // Whether the desktop has a notification area; by default as Qt finds it.
    void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    QString toolTip() const { return m_tip; }
    ScheduledShutdown &schedule() { return m_schedule; }

public slots:
    void mnuOpen();
    void mnuStart();
    void mnuStop();
    void mnuExit();

private:
    void setState(bool running);
    bool runLogin();

    std::function<frmConsole *()> m_console;
    std::function<bool()> m_login;
    std::function<bool()> m_trayAvailable;
    ScheduledShutdown m_schedule;
    QSystemTrayIcon *m_icon = nullptr; // child
    QMenu *m_menu = nullptr;           // owned
    QAction *m_start = nullptr;
    QAction *m_stop = nullptr;
    QString m_tip;
    QPointer<QWidget> m_loginWindow;
    bool m_loggingIn = false; // the login runs (its window is modal)
};
