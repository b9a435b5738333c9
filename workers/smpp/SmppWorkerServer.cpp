#include "workers/smpp/SmppWorkerServer.h"

#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "workers/smpp/CService.h"

#include <QMutex>
#include <QMutexLocker>

using QOVASMPP34ThreadMGR::CService;

namespace {
const ComRegistry::Registration registration(CService::ProgID, [] { return std::make_unique<CService>(); });
} // namespace

std::shared_ptr<ServerHost> SmppWorkerServer::host()
{
    static QMutex mutex;
    static std::shared_ptr<ServerHost> current;
    QMutexLocker lock(&mutex);
    if (!current || current->isEnded())
        current = ServerHost::create(QString::fromLatin1(ProgramName));
    return current;
}

std::shared_ptr<Apartment> SmppWorkerServer::createService()
{
    const std::shared_ptr<ServerHost> h = host();
    const qint32 id = h->GetProcessID();
    return h->createApartment(
        [id]() -> std::unique_ptr<QObject> {
            std::unique_ptr<CService> service = ComRegistry().createAs<CService>(QString::fromLatin1(CService::ProgID));
            if (service)
                service->setProcessId(id);
            return service;
        },
        QString::fromLatin1(CService::ProgID));
}
