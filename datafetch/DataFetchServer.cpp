#include "datafetch/DataFetchServer.h"

#include "datafetch/CJob.h"
#include "platform/com/ServerHost.h"

#include <QMutex>
#include <QMutexLocker>

std::shared_ptr<ServerHost> DataFetchServer::host()
{
    static QMutex mutex;
    static std::shared_ptr<ServerHost> current;
    QMutexLocker lock(&mutex);
    if (!current || current->isEnded())
        current = ServerHost::create(QString::fromLatin1(ProgramName));
    return current;
}

std::shared_ptr<Apartment> DataFetchServer::createJob()
{
    return host()->createApartment([] { return std::make_unique<CJob>(); }, QString::fromLatin1(CJob::ProgID));
}
