#pragma once

#include "server/runtime/frmSplash.h"

#include <QObject>
#include <QPointer>

#include <memory>

class SignalNotifier;
class SingleInstance;
class frmConsole;
class frmTray;

// The management program put together: the message sink for the platform,
// the start-up, the splash window's start sequence, the notification icon
// and the hidden console, and the shut-down on SIGTERM and SIGINT.
class ServerApplication : public QObject
{
    Q_OBJECT

public:
    explicit ServerApplication(QObject *parent = nullptr);
    ~ServerApplication() override;

    // True when the program runs on (run the event loop); false: exit 1.
    bool start();

    static bool isHeadlessPlatform();

    frmSplash *splash() const { return m_splash; }
    frmTray *tray() const { return m_tray.get(); }
    frmConsole *console();

private:
    void runStartSequence(frmSplash &splash);

    std::unique_ptr<SingleInstance> m_instance;
    SignalNotifier *m_signals = nullptr; // child
    QPointer<frmSplash> m_splash;
    std::unique_ptr<frmTray> m_tray;
    std::unique_ptr<frmConsole> m_console;
};
