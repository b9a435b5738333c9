#pragma once

#include "common/ErrorRecord.h"

#include <QObject>
#include <QtGlobal>

class QTimer;

// The system's periodic timer: a period in whole seconds (TimeOutValue) that
// raises Timeout on the owner's thread after every period until stopped.
// Each object has its own QTimer, so timers never depend on one another.
class CTimeout : public QObject
{
    Q_OBJECT

public:
    // The largest period that can be armed, in seconds.
    static constexpr qint32 MaxTimeOutValue = 2147483;

    explicit CTimeout(QObject *parent = nullptr);
    ~CTimeout() override;

    // Arms the timer with TimeOutValue, restarting the period when it runs
    // already; re-arms it after StopTimer. A value of 0 or less arms nothing
    // and leaves a running timer as it is. A period too long to arm leaves the
    // timer as it was, keeps the overflow in lastError() and returns false.
    bool StartTimer();
    // Stops the timer; a later StartTimer arms it again.
    void StopTimer();
    // Like StartTimer, for a timer that was started before; a timer never
    // started stays unarmed.
    bool Reset();

    qint32 TimeOutValue() const { return m_timeOutValue; }
    // Takes effect at the next StartTimer or Reset; a running timer keeps
    // its period.
    void setTimeOutValue(qint32 seconds) { m_timeOutValue = seconds; }

    bool isArmed() const;
    // The failure of the last StartTimer or Reset; number 0 after a success.
    const ErrorRecord &lastError() const { return m_lastError; }

    // Milliseconds per period unit, process-wide, 1000 by default. Tests shrink
    // it so that timer-driven behaviour runs in milliseconds. Values below 1
    // are ignored. Read when a timer is armed.
    static void setTimeUnitMs(int ms);
    static int timeUnitMs();

signals:
    void Timeout();

private slots:
    void raiseTimeout();

private:
    bool arm(const QString &source);

    QTimer *m_timer; // child
    qint32 m_timeOutValue = 0;
    bool m_started = false; // a first arm succeeded
    ErrorRecord m_lastError;
};
