#include "server/runtime/ScheduledShutdown.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "server/runtime/ShutdownSchedule.h"

#include <QDateTime>

ScheduledShutdown::ScheduledShutdown(QObject *parent) : QObject(parent)
{
    connect(&m_shutDownTimer, &CTimeout::Timeout, this, &ScheduledShutdown::onShutDownTimeout);
}

ScheduledShutdown::~ScheduledShutdown()
{
    unload();
}

void ScheduledShutdown::load()
{
    try {
        checkShutdownSchedule();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while loading the shutdown schedule. Sub: CheckShutdownSchedule"),
                                 false);
        m_shutDownTimer.StopTimer();
    }
    m_systemCheckTimer.setTimeOutValue(60);
    m_systemCheckTimer.StartTimer();
}

void ScheduledShutdown::unload()
{
    m_shutDownTimer.StopTimer();
    m_systemCheckTimer.StopTimer();
}

void ScheduledShutdown::checkShutdownSchedule()
{
    const RuntimeState &s = RuntimeState::instance();
    const ShutdownSchedule::Result r =
        ShutdownSchedule::CheckShutdownSchedule(s.ShutdownScheduleText, QDateTime::currentDateTime(), s.FirstRun);
    if (!r.valid)
        throw ErrorException(r.error);
    m_warning = r.warning;
    if (r.clearColumn) {
        DbConnection db;
        if (!db.open(s.ServerDBString)
            || !db.execute(QStringLiteral("UPDATE SMS_SERVERSETTINGS SET AUTOSHUTDOWN = ?"), {QStringLiteral("")}))
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("CheckShutdownSchedule"));
    }
    m_shutDownTimer.StopTimer();
    if (s.FirstRun || r.seconds <= 0)
        return;
    m_shutDownTimer.setTimeOutValue(r.timerValue);
    m_shutDownTimer.StartTimer();
}

void ScheduledShutdown::onShutDownTimeout()
{
    try {
        m_shutDownTimer.StopTimer();
        if (m_warningShown) {
            RunningComponents::instance().ShutdownServer();
            return;
        }
        Service::LogLine(QStringLiteral(" Scheduled shut down of ORVANTE Notification Server activated..."));
        m_warningShown = true;
        m_shutDownTimer.setTimeOutValue(m_warning);
        m_shutDownTimer.StartTimer();
        if (m_showWarning)
            m_showWarning(m_warning);
    } catch (...) {
        Service::ShowServerMessage(Service::currentError().description, MessageSink::Exclamation);
    }
}
