#include "agents/recvmanager/WorkerStart.h"

#include "agents/recvworker/WorkerHost.h"
#include "platform/com/Apartment.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

// The way back from the worker's thread. The target is cleared under the
// mutex once the outcome is in or the start goes, so a late Init (one that
// ran past the bound) posts to nobody; an outcome posted before the start
// went is dropped with it.
struct WorkerStart::Reply {
    QMutex mutex;
    WorkerStart *target = nullptr;

    void send(std::optional<qint32> result, const ErrorRecord &error)
    {
        QMutexLocker lock(&mutex);
        if (!target)
            return;
        WorkerStart *start = target;
        QMetaObject::invokeMethod(start, [start, result, error] { start->finish(result, error); }, Qt::QueuedConnection);
    }

    void close()
    {
        QMutexLocker lock(&mutex);
        target = nullptr;
    }
};

WorkerStart::WorkerStart(std::shared_ptr<Apartment> worker, std::function<qint32(Worker &)> init, int boundMs,
                         QObject *parent)
    : QObject(parent), m_worker(std::move(worker)), m_reply(std::make_shared<Reply>()), m_bound(new QTimer(this))
{
    m_reply->target = this;
    m_bound->setSingleShot(true);
    connect(m_bound, &QTimer::timeout, this,
            [this, boundMs] { finish(std::nullopt, WorkerHost::timedOutError(boundMs)); });
    m_bound->start(boundMs);

    const bool posted = WorkerHost::callThen<qint32>(
        *m_worker, std::move(init),
        [reply = m_reply](std::optional<qint32> result, const ErrorRecord &error) { reply->send(result, error); });
    if (!posted)
        m_reply->send(std::nullopt, WorkerHost::goneError());
}

WorkerStart::~WorkerStart()
{
    m_reply->close();
    if (m_worker)
        WorkerHost::release(std::move(m_worker), 0);
}

std::shared_ptr<Apartment> WorkerStart::takeWorker()
{
    return std::move(m_worker);
}

void WorkerStart::finish(std::optional<qint32> result, const ErrorRecord &error)
{
    if (m_over)
        return;
    m_over = true;
    m_bound->stop();
    m_reply->close();
    m_result = result;
    m_error = error;
    emit finished();
}
