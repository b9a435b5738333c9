#pragma once

#include "platform/com/ApartmentResult.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

class QThread;

// One server object on a thread of its own with its own event loop. The
// object is created by the factory on that thread, so its timers, sockets and
// database connections belong to that thread. Other threads call it
// synchronously: the call waits until the object's thread has run it. Events
// are plain Qt signals; a subscriber on another thread gets them queued on its
// own thread. No exception crosses a call: it becomes the call's error and the
// neutral result, and is logged once.
class Apartment
{
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;
    using ErrorHandler = std::function<void(const ErrorRecord &error)>;

    // COM's answers for a call the server failed and for a server that is gone.
    static constexpr qint32 ServerFault = qint32(0x80010105);
    static constexpr qint32 Disconnected = qint32(0x80010108);

    // Starts the thread and returns once the factory has run on it. When the
    // factory throws or returns null, the apartment is not running and
    // errorString() says why.
    explicit Apartment(Factory factory, const QString &name = QString());
    // stop(). Must not run on the apartment's own thread (it cannot join itself).
    ~Apartment();

    Apartment(const Apartment &) = delete;
    Apartment &operator=(const Apartment &) = delete;

    QString name() const;
    bool isRunning() const;
    QString errorString() const; // why the object could not be created
    ErrorRecord startError() const;
    QThread *thread() const;
    // The object, living on thread(); null when not running. Touch it from
    // other threads only through call().
    QObject *object() const;

    // Receives each error a call raised, on the apartment's thread, after it
    // was logged (for the server's own error block). Set it before calls.
    void setErrorHandler(ErrorHandler handler);

    // Runs f(object) on the apartment's thread and waits for it; from the
    // apartment's own thread it runs directly.
    template <class T = QObject, class F>
    auto tryCall(F &&f) -> ApartmentResult<std::invoke_result_t<F &, T &>>;
    // The same, giving the value only (the neutral result on error).
    template <class T = QObject, class F>
    auto call(F &&f) -> std::invoke_result_t<F &, T &>;

    // Inside long work on an apartment's thread: runs the calls and timer
    // ticks that have arrived, then returns to the work. Long work should
    // also end early when QThread::currentThread()->isInterruptionRequested().
    static void yield();

    // Stops the event loop, destroys the object on its own thread and joins
    // the thread. Calls waiting to run still run first; later calls fail with
    // Disconnected. Idempotent.
    void stop();

private:
    struct State;

    bool invoke(const std::function<void(QObject &)> &job, ErrorRecord &error);
    static ErrorRecord wrongClass(const QString &name);

    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    QMutex m_stopMutex;
};

template <class T, class F>
auto Apartment::tryCall(F &&f) -> ApartmentResult<std::invoke_result_t<F &, T &>>
{
    using R = std::invoke_result_t<F &, T &>;
    ApartmentResult<R> result;
    result.ok = invoke(
        [&](QObject &object) {
            T *typed = dynamic_cast<T *>(&object);
            if (!typed)
                throw ErrorException(wrongClass(name()));
            if constexpr (std::is_void_v<R>)
                std::invoke(f, *typed);
            else
                result.value = std::invoke(f, *typed);
        },
        result.error);
    if constexpr (!std::is_void_v<R>) {
        if (!result.ok)
            result.value = R{};
    }
    return result;
}

template <class T, class F>
auto Apartment::call(F &&f) -> std::invoke_result_t<F &, T &>
{
    if constexpr (std::is_void_v<std::invoke_result_t<F &, T &>>)
        tryCall<T>(std::forward<F>(f));
    else
        return tryCall<T>(std::forward<F>(f)).value;
}
