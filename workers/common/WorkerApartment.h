#pragma once

#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"

#include <QString>

#include <memory>

// A connection worker (Service, made through its ProgID) on a new apartment
// of its server's host, told the host's process id.
template <class Service>
std::shared_ptr<Apartment> createWorkerApartment(const std::shared_ptr<ServerHost> &host)
{
    const qint32 id = host->GetProcessID();
    return host->createApartment(
        [id]() -> std::unique_ptr<QObject> {
            std::unique_ptr<Service> service = ComRegistry().createAs<Service>(QString::fromLatin1(Service::ProgID));
            if (service)
                service->setProcessId(id);
            return service;
        },
        QString::fromLatin1(Service::ProgID));
}
