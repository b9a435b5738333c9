#include "bench/workers/BenchWorker.h"

#include "common/CallerIdentity.h"
#include "workers/common/WorkerApartment.h"
#include "workers/smpp/SmppWorkerServer.h"

using QOVASMPP34ThreadMGR::CService;

BenchWorker::BenchWorker() : m_host(SmppWorkerServer::host()), m_apartment(createWorkerApartment<CService>(m_host))
{
    if (isRunning())
        call([](CService &s) { s.setCallerID(callerIdentity()); });
    else
        m_error = QStringLiteral("no worker apartment");
}

BenchWorker::~BenchWorker()
{
    stop();
}

qint16 BenchWorker::start(const QString &connection, qint32 account, int writeConnections)
{
    if (!isRunning())
        return 0;
    if (writeConnections > 0)
        call([&](CService &s) { s.database().setWriteConnections(writeConnections); });
    const qint16 started =
        call([&](CService &s) { return s.StartSMPP(QStringLiteral("MYSQL"), connection, account, QString()); });
    if (started != 1)
        m_error = QStringLiteral("StartSMPP gave 0: ") + call([](CService &s) { return s.lastError().description; });
    return started;
}

void BenchWorker::stop()
{
    if (m_stopped || !m_apartment)
        return;
    m_stopped = true;
    if (m_apartment->isRunning())
        call([](CService &s) { return s.StopSMPP(); });
    if (!m_host->releaseApartment(m_apartment))
        m_apartment->stop(); // the host had ended meanwhile
    if (m_host->apartments().isEmpty())
        m_host->end();
}
