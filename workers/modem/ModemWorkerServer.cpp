#include "workers/modem/ModemWorkerServer.h"

#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "workers/common/WorkerApartment.h"
#include "workers/modem/CService.h"

using QOVAPDUThreadMGR::CService;

namespace {
const ComRegistry::Registration registration(CService::ProgID, [] { return std::make_unique<CService>(); });
} // namespace

std::shared_ptr<ServerHost> ModemWorkerServer::host()
{
    return ServerHost::running(QString::fromLatin1(ProgramName));
}

std::shared_ptr<Apartment> ModemWorkerServer::createService()
{
    return createWorkerApartment<CService>(host());
}
