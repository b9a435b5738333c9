#include "workers/smpp/SmppWorkerServer.h"

#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "workers/common/WorkerApartment.h"
#include "workers/smpp/CService.h"

using QOVASMPP34ThreadMGR::CService;

namespace {
const ComRegistry::Registration registration(CService::ProgID, [] { return std::make_unique<CService>(); });
} // namespace

std::shared_ptr<ServerHost> SmppWorkerServer::host()
{
    return ServerHost::running(QString::fromLatin1(ProgramName));
}

std::shared_ptr<Apartment> SmppWorkerServer::createService()
{
    return createWorkerApartment<CService>(host());
}
