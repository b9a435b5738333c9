#include "agents/recvworker/WorkerHost.h"

#include "agents/postman/PostmanHost.h"
#include "agents/recvworker/Worker.h"

#include <QDeadlineTimer>
#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

Q_LOGGING_CATEGORY(lcWorkerHost, "qova.recvworker")

namespace WorkerHostDetail {

struct Wait {
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    bool failed = false;
    ErrorRecord error;
};

std::shared_ptr<Wait> makeWait()
{
    return std::make_shared<Wait>();
}

void complete(Wait &wait, const ErrorRecord *error)
{
    QMutexLocker lock(&wait.mutex);
    wait.finished = true;
    if (error) {
        wait.failed = true;
        wait.error = *error;
    }
    wait.done.wakeAll();
}

bool waitFor(Wait &wait, int timeoutMs, ErrorRecord *error)
{
    QMutexLocker lock(&wait.mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (!wait.finished) {
        if (!wait.done.wait(&wait.mutex, deadline)) {
            if (error)
                *error = WorkerHost::timedOutError(timeoutMs);
            return false;
        }
    }
    if (wait.failed) {
        if (error)
            *error = wait.error;
        return false;
    }
    return true;
}

} // namespace WorkerHostDetail

namespace {

// Never destroyed: a worker thread still inside a plug-in call at process exit
// must not be joined or destroyed by a static destructor.
struct Abandoned {
    QMutex mutex;
    QList<std::shared_ptr<Apartment>> apartments;
};

Abandoned &abandoned()
{
    static auto *list = new Abandoned;
    return *list;
}

// Drops the set-aside apartments whose threads have ended.
void reap()
{
    QList<std::shared_ptr<Apartment>> ended;
    {
        QMutexLocker lock(&abandoned().mutex);
        for (auto it = abandoned().apartments.begin(); it != abandoned().apartments.end();) {
            if ((*it)->thread()->isFinished()) {
                ended.append(*it);
                it = abandoned().apartments.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Their stop() only joins a finished thread.
}

} // namespace

std::shared_ptr<Apartment> WorkerHost::createWorker()
{
    reap();
    return std::make_shared<Apartment>(
        [] {
            PostmanHost::markThreadHosted();
            return std::make_unique<Worker>();
        },
        QString::fromLatin1(ProgramName));
}

bool WorkerHost::post(Apartment &worker, std::function<void(Worker &)> job)
{
    QObject *object = worker.object();
    auto *typed = qobject_cast<Worker *>(object);
    if (!typed)
        return false;
    QPointer<Worker> target(typed);
    return QMetaObject::invokeMethod(
        typed,
        [target, job = std::move(job)] {
            if (target)
                job(*target);
        },
        Qt::QueuedConnection);
}

bool WorkerHost::release(std::shared_ptr<Apartment> worker, int boundMs)
{
    if (!worker)
        return true;
    QThread *thread = worker->thread();
    if (!thread || !worker->isRunning() || thread->isFinished()) {
        worker->stop();
        return true;
    }
    // The event loop ends once the current call (a plug-in's ProcMain) returns.
    thread->requestInterruption();
    thread->quit();
    if (thread->wait(QDeadlineTimer(boundMs))) {
        worker->stop();
        return true;
    }
    qCWarning(lcWorkerHost) << "A worker thread is still inside its plug-in; it is left to end on its own.";
    QMutexLocker lock(&abandoned().mutex);
    abandoned().apartments.append(std::move(worker));
    return false;
}

int WorkerHost::end(int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    QList<std::shared_ptr<Apartment>> pending;
    {
        QMutexLocker lock(&abandoned().mutex);
        pending = abandoned().apartments;
    }
    for (const auto &apartment : pending)
        apartment->thread()->wait(deadline);
    reap();
    const int left = abandonedCount();
    if (left > 0)
        qCWarning(lcWorkerHost) << left << "worker thread(s) still inside a plug-in call are left to end with the process.";
    return left;
}

ErrorRecord WorkerHost::goneError()
{
    return ErrorRecord{Apartment::Disconnected, QStringLiteral("The object invoked has disconnected from its clients."),
                       0, QString::fromLatin1(ProgramName)};
}

ErrorRecord WorkerHost::timedOutError(int timeoutMs)
{
    return ErrorRecord{-2147417848 /* RPC_E_DISCONNECTED family: time-out */,
                       QStringLiteral("The call did not return within %1 ms.").arg(timeoutMs), 0,
                       QString::fromLatin1(ProgramName)};
}

int WorkerHost::abandonedCount()
{
    QMutexLocker lock(&abandoned().mutex);
    return int(abandoned().apartments.size());
}
