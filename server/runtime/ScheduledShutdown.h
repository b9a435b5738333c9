#pragma once

#include "common/CTimeout.h"

#include <QObject>

#include <functional>

// The two timers of the notification-area window: the scheduled shut-down
// (a warning first, the shut-down one warning period later) and the
// one-minute system check that does nothing.
class ScheduledShutdown : public QObject
{
    Q_OBJECT

public:
    explicit ScheduledShutdown(QObject *parent = nullptr);
    ~ScheduledShutdown() override;

    // Reads the schedule text of the shared state and arms the timers. A
    // malformed schedule is written as an error block and arms nothing.
    void load();
    // Stops both timers.
    void unload();

    // Shows the warning window and returns when it is closed; unset (the
    // headless case), the warning is only logged.
    void setShowWarning(std::function<void(qint16 seconds)> show) { m_showWarning = std::move(show); }

    CTimeout &shutDownTimer() { return m_shutDownTimer; }
    CTimeout &systemCheckTimer() { return m_systemCheckTimer; }
    bool warningShown() const { return m_warningShown; }
    qint16 warningPeriod() const { return m_warning; }

private slots:
    void onShutDownTimeout();

private:
    void checkShutdownSchedule();

    CTimeout m_shutDownTimer;
    CTimeout m_systemCheckTimer;
    std::function<void(qint16)> m_showWarning;
    bool m_warningShown = false;
    qint16 m_warning = 30;
};
