#pragma once

#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "workers/smpp/CService.h"

#include <QString>

#include <memory>
#include <utility>

// QOVASMPP34ThreadMGR.CService on an apartment of its server host in this
// process, as the management program runs it: made (and given the caller's
// identity) when this object is, started by start(), stopped and its
// apartment released by stop() or when this object goes. Several workers
// share the host, as the connections of one management program do; the host
// ends with the last of them. Used from one thread.
class BenchWorker
{
public:
    BenchWorker();
    ~BenchWorker();
    BenchWorker(const BenchWorker &) = delete;
    BenchWorker &operator=(const BenchWorker &) = delete;

    bool isRunning() const { return m_apartment && m_apartment->isRunning(); }
    // StartSMPP with the "MYSQL" dialect: 1 bound, 0 not (errorString() says why).
    // writeConnections above 0 replaces the worker's number of write connections.
    qint16 start(const QString &connection, qint32 account, int writeConnections = 0);
    QString errorString() const { return m_error; }

    // Runs f(service) on the worker's thread and waits for it.
    template <class F>
    auto call(F &&f)
    {
        return m_apartment->call<QOVASMPP34ThreadMGR::CService>(std::forward<F>(f));
    }

    // StopSMPP, then the worker's thread is joined; the host ends when no
    // other worker is left on it. Idempotent.
    void stop();

private:
    std::shared_ptr<ServerHost> m_host;
    std::shared_ptr<Apartment> m_apartment;
    QString m_error;
    bool m_stopped = false;
};
