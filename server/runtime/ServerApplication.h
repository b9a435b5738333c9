#pragma once

#include "server/runtime/frmSplash.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class MessageSink;
class SignalNotifier;
class SingleInstance;
class frmConsole;
class frmTray;

// The management program put together: the message sink for the platform,
// the start-up, the splash window's start sequence, the notification icon
// and the hidden console, and the shut-down on SIGTERM and SIGINT. On a
// desktop without a notification area the icon's menu, the only way into the
// console, is missing: the console login then opens once the server has
// started, and again whenever a second start asks for it.
class ServerApplication : public QObject
{
    Q_OBJECT

public:
    // What the desktop offers; tests name their own.
    struct Desktop {
        std::function<bool()> trayAvailable;  // a notification area for the icon
        std::function<bool()> displayPresent; // a screen someone works at
        // Where the message boxes go; empty: the platform's boxes, or the
        // log without a screen.
        std::function<std::shared_ptr<MessageSink>()> messageSink;
    };
    static Desktop platformDesktop();

    explicit ServerApplication(QObject *parent = nullptr);
    explicit ServerApplication(Desktop desktop, QObject *parent = nullptr);
    ~ServerApplication() override;

    // True when the program runs on (run the event loop); false: exit 1.
    bool start();

    static bool isHeadlessPlatform();

    frmSplash *splash() const { return m_splash; }
    frmTray *tray() const { return m_tray.get(); }
    frmConsole *console();

private:
    void runStartSequence(frmSplash &splash);
    // The icon's "Open Console", queued, where no icon can offer it.
    void openConsoleWithoutTray();

    Desktop m_desktop;
    bool m_openingConsole = false;
    bool m_anotherRunning = false; // this copy only said so and ends

    std::unique_ptr<SingleInstance> m_instance;
    SignalNotifier *m_signals = nullptr; // child
    QPointer<frmSplash> m_splash;
    std::unique_ptr<frmTray> m_tray;
    std::unique_ptr<frmConsole> m_console;
};
