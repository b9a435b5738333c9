#pragma once

#include "common/ErrorRecord.h"
#include "platform/com/Apartment.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Worker;

// The server "QOVARecvThreadWKR": each Worker on an apartment thread of its
// own, marked as a hosting thread for the posting manager before the worker
// is created. A worker thread that may be inside plug-in code is never
// destroyed while it runs (that would abort the process): release asks it to
// quit and waits a bounded time; a thread still running then is kept aside
// and ends with its plug-in call or with the process.
class WorkerHost
{
public:
    static constexpr auto ProgramName = "QOVARecvThreadWKR";

    // A new worker apartment; not running when the worker could not be made.
    static std::shared_ptr<Apartment> createWorker();

    // Runs f(worker) on the worker's thread and waits at most timeoutMs. The
    // value, or nullopt when the time passed, the worker is gone or f threw
    // (then *error says why). f may still run later after a time-out.
    template <class R>
    static std::optional<R> callWithin(Apartment &worker, int timeoutMs, std::function<R(Worker &)> f,
                                       ErrorRecord *error = nullptr);

    // Queues f(worker) on the worker's thread and returns at once; done
    // follows there with the value, or with nullopt and why when f threw.
    // False, and done never called, when the worker is gone.
    template <class R>
    static bool callThen(Apartment &worker, std::function<R(Worker &)> f,
                         std::function<void(std::optional<R>, const ErrorRecord &)> done);

    // Stops the worker, waiting at most boundMs for its thread. True when it
    // ended; false when it was still running and was set aside.
    static bool release(std::shared_ptr<Apartment> worker, int boundMs);

    // At host stop: waits at most boundMs in all for the threads set aside;
    // gives how many still run (left to end with the process).
    static int end(int boundMs);
    static int abandonedCount();

    // The failures of a call: the worker is gone, or it did not return in time.
    static ErrorRecord goneError();
    static ErrorRecord timedOutError(int timeoutMs);

private:
    static bool post(Apartment &worker, std::function<void(Worker &)> job);
};

namespace WorkerHostDetail {
struct Wait;
std::shared_ptr<Wait> makeWait();
void complete(Wait &wait, const ErrorRecord *error);
bool waitFor(Wait &wait, int timeoutMs, ErrorRecord *error);
} // namespace WorkerHostDetail

template <class R>
bool WorkerHost::callThen(Apartment &worker, std::function<R(Worker &)> f,
                          std::function<void(std::optional<R>, const ErrorRecord &)> done)
{
    return post(worker, [f = std::move(f), done = std::move(done)](Worker &object) {
        std::optional<R> value;
        ErrorRecord error;
        try {
            value = f(object);
        } catch (const ErrorException &e) {
            error = e.record();
        } catch (...) {
            error = ErrorRecord{Apartment::ServerFault, QStringLiteral("Unknown exception"), 0,
                                QString::fromLatin1(ProgramName)};
        }
        done(std::move(value), error);
    });
}

template <class R>
std::optional<R> WorkerHost::callWithin(Apartment &worker, int timeoutMs, std::function<R(Worker &)> f,
                                        ErrorRecord *error)
{
    auto wait = WorkerHostDetail::makeWait();
    auto value = std::make_shared<std::optional<R>>();
    const bool posted = callThen<R>(worker, std::move(f), [wait, value](std::optional<R> result, const ErrorRecord &failure) {
        *value = std::move(result);
        WorkerHostDetail::complete(*wait, *value ? nullptr : &failure);
    });
    if (!posted) {
        if (error)
            *error = goneError();
        return std::nullopt;
    }
    if (!WorkerHostDetail::waitFor(*wait, timeoutMs, error))
        return std::nullopt;
    return *value;
}
