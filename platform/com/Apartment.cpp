#include "platform/com/Apartment.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

Q_LOGGING_CATEGORY(lcApartment, "qova.com")

// What the apartment's thread and its callers share. The thread holds it too,
// so it outlives an Apartment released while its thread is still ending.
struct Apartment::State {
    enum Phase { Starting, Running, Failed, Stopping, Stopped };

    QString name;
    Factory factory;
    ErrorHandler errorHandler;

    QMutex mutex;
    QWaitCondition changed;
    Phase phase = Starting;
    QObject *object = nullptr; // owned by the thread's body
    int inFlight = 0;          // calls from other threads past the phase check
    ErrorRecord startError;
};

namespace {

ErrorRecord errorFrom(const std::exception_ptr &exception, const QString &source)
{
    ErrorRecord error;
    try {
        std::rethrow_exception(exception);
    } catch (const ErrorException &e) {
        error = e.record();
    } catch (const std::exception &e) {
        error.number = Apartment::ServerFault;
        error.description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error.number = Apartment::ServerFault;
        error.description = QStringLiteral("Unknown exception");
    }
    if (error.source.isEmpty())
        error.source = source;
    return error;
}

ErrorRecord disconnected(const QString &name)
{
    return ErrorRecord{Apartment::Disconnected,
                       QStringLiteral("The object invoked has disconnected from its clients."), 0, name};
}

class ApartmentThread final : public QThread
{
public:
    using Step = std::function<bool()>;

    ApartmentThread(Step begin, std::function<void()> end)
        : m_begin(std::move(begin)), m_end(std::move(end))
    {
    }

protected:
    void run() override
    {
        if (m_begin())
            exec();
        m_end();
    }

private:
    Step m_begin;
    std::function<void()> m_end;
};

} // namespace

Apartment::Apartment(Factory factory, const QString &name)
    : m_state(std::make_shared<State>())
{
    m_state->name = name;
    m_state->factory = std::move(factory);

    auto state = m_state;
    // The object's home: created first thing on the thread, destroyed last.
    auto object = std::make_shared<std::unique_ptr<QObject>>();

    auto begin = [state, object]() -> bool {
        ErrorRecord error;
        try {
            if (state->factory)
                *object = state->factory();
            if (!*object)
                error = ErrorRecord{ServerFault, QStringLiteral("The factory created no object."), 0, state->name};
        } catch (...) {
            error = errorFrom(std::current_exception(), state->name);
        }
        state->factory = nullptr;
        QMutexLocker lock(&state->mutex);
        if (*object) {
            state->object = object->get();
            state->phase = State::Running;
        } else {
            qCWarning(lcApartment).noquote() << "Apartment" << state->name << "could not create its object:"
                                             << error.number << error.description;
            state->startError = error;
            state->phase = State::Failed;
        }
        state->changed.wakeAll();
        return state->phase == State::Running;
    };

    auto end = [state, object]() {
        // Calls that passed the check before the stop still run, against the
        // live object; no new call can pass it now.
        for (;;) {
            {
                QMutexLocker lock(&state->mutex);
                if (state->inFlight == 0) {
                    state->object = nullptr;
                    break;
                }
            }
            QCoreApplication::sendPostedEvents();
            QThread::yieldCurrentThread();
        }
        object->reset(); // on its own thread
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    m_thread = std::make_unique<ApartmentThread>(begin, end);
    if (!name.isEmpty())
        m_thread->setObjectName(name);
    m_thread->start();

    QMutexLocker lock(&m_state->mutex);
    while (m_state->phase == State::Starting)
        m_state->changed.wait(&m_state->mutex);
}

Apartment::~Apartment()
{
    if (QThread::currentThread() == m_thread.get()) {
        // Released from inside its own object: the thread ends on its own and
        // the QThread object goes once it has finished.
        qCCritical(lcApartment).noquote() << "Apartment" << m_state->name << "released on its own thread";
        {
            QMutexLocker lock(&m_state->mutex);
            if (m_state->phase == State::Running)
                m_state->phase = State::Stopping;
        }
        QThread *thread = m_thread.release();
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->requestInterruption();
        thread->quit();
        return;
    }
    stop();
}

QString Apartment::name() const
{
    return m_state->name;
}

bool Apartment::isRunning() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->phase == State::Running;
}

QString Apartment::errorString() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->startError.description;
}

ErrorRecord Apartment::startError() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->startError;
}

QThread *Apartment::thread() const
{
    return m_thread.get();
}

QObject *Apartment::object() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->phase == State::Running ? m_state->object : nullptr;
}

void Apartment::setErrorHandler(ErrorHandler handler)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->errorHandler = std::move(handler);
}

void Apartment::yield()
{
    // Posted events first: calls posted before the current event began are
    // not seen as new by the event dispatcher and processEvents alone would
    // leave them waiting until the long work returns.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ErrorRecord Apartment::wrongClass(const QString &name)
{
    return ErrorRecord{ServerFault, QStringLiteral("The object is not of the class the call expects."), 0, name};
}

bool Apartment::invoke(const std::function<void(QObject &)> &job, ErrorRecord &error)
{
    State &state = *m_state;
    const bool ownThread = QThread::currentThread() == m_thread.get();
    QObject *target = nullptr;
    ErrorHandler handler;
    {
        QMutexLocker lock(&state.mutex);
        // The own thread may call while stopping: its object is still alive.
        const bool open = state.phase == State::Running || (ownThread && state.phase == State::Stopping);
        if (!open || !state.object) {
            error = disconnected(state.name);
            return false;
        }
        target = state.object;
        handler = state.errorHandler;
        if (!ownThread)
            ++state.inFlight;
    }

    bool ran = false;
    bool ok = false;
    auto run = [&] {
        ran = true;
        try {
            job(*target);
            ok = true;
        } catch (...) {
            error = errorFrom(std::current_exception(), state.name);
            qCWarning(lcApartment).noquote() << "Apartment" << state.name << "call failed:" << error.number
                                             << error.description;
            if (handler) {
                try {
                    handler(error);
                } catch (...) {
                }
            }
        }
    };

    if (ownThread) {
        run();
    } else {
        QMetaObject::invokeMethod(target, run, Qt::BlockingQueuedConnection);
        QMutexLocker lock(&state.mutex);
        --state.inFlight;
    }
    if (!ran) {
        error = disconnected(state.name);
        return false;
    }
    return ok;
}

void Apartment::stop()
{
    QMutexLocker stopLock(&m_stopMutex);
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->phase == State::Stopped)
            return;
        if (m_state->phase == State::Running)
            m_state->phase = State::Stopping;
    }
    if (QThread::currentThread() == m_thread.get()) {
        // Cannot join itself: the loop ends when the current call returns and
        // the owner's destructor joins.
        m_thread->requestInterruption();
        m_thread->quit();
        return;
    }
    m_thread->requestInterruption();
    m_thread->quit();
    m_thread->wait();
    QMutexLocker lock(&m_state->mutex);
    m_state->phase = State::Stopped;
}
