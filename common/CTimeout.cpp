#include "common/CTimeout.h"

#include <QTimer>

#include <atomic>
#include <limits>

namespace {

std::atomic<int> s_timeUnitMs{1000};

} // namespace

CTimeout::CTimeout(QObject *parent)
    : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &CTimeout::raiseTimeout);
}

CTimeout::~CTimeout() = default;

bool CTimeout::StartTimer()
{
    return arm(QStringLiteral("CTimeout.StartTimer"));
}

void CTimeout::StopTimer()
{
    m_timer->stop();
}

bool CTimeout::Reset()
{
    if (!m_started) {
        m_lastError = {};
        return true;
    }
    return arm(QStringLiteral("CTimeout.Reset"));
}

bool CTimeout::isArmed() const
{
    return m_timer->isActive();
}

void CTimeout::setTimeUnitMs(int ms)
{
    if (ms >= 1)
        s_timeUnitMs.store(ms);
}

int CTimeout::timeUnitMs()
{
    return s_timeUnitMs.load();
}

bool CTimeout::arm(const QString &source)
{
    m_lastError = {};
    if (m_timeOutValue <= 0)
        return true;

    const qint64 periodMs = qint64(m_timeOutValue) * timeUnitMs();
    if (m_timeOutValue > MaxTimeOutValue || periodMs > std::numeric_limits<int>::max()) {
        m_lastError = ErrorRecord{6, QStringLiteral("Overflow"), 0, source};
        return false;
    }
    m_timer->start(int(periodMs));
    m_started = true;
    return true;
}

void CTimeout::raiseTimeout()
{
    // Handlers run inside this emission; whatever they throw ends here so the
    // timer keeps running and the event loop is never unwound.
    try {
        emit Timeout();
    } catch (...) {
    }
}
