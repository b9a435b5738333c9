#pragma once

#include <memory>

class Apartment;
class ServerHost;

// The server "QOVASMPP34ThreadMGR": its host, and one CService per started
// SMPP connection on an apartment of its own. Call a service through
// Apartment::call<CService>(...); release it with ServerHost::releaseApartment.
class SmppWorkerServer
{
public:
    static constexpr auto ProgramName = "QOVASMPP34ThreadMGR";

    static std::shared_ptr<ServerHost> host();
    // A CService made through its ProgID on a new apartment of the host.
    static std::shared_ptr<Apartment> createService();
};
