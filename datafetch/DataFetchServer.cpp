#include "datafetch/DataFetchServer.h"

#include "datafetch/CJob.h"
#include "platform/com/ServerHost.h"


std::shared_ptr<ServerHost> DataFetchServer::host()
{
    return ServerHost::running(QString::fromLatin1(ProgramName));
}

std::shared_ptr<Apartment> DataFetchServer::createJob()
{
    return host()->createApartment([] { return std::make_unique<CJob>(); }, QString::fromLatin1(CJob::ProgID));
}
