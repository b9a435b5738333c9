#pragma once

#include <QString>

#include <memory>

class Apartment;
class ServerHost;

// The server "QOVATPDataFetch" inside the management program: its host, and
// one CJob per started job on an apartment thread of its own.
class DataFetchServer
{
public:
    static constexpr auto ProgramName = "QOVATPDataFetch";

    // The running host; a new one after the previous one was ended.
    static std::shared_ptr<ServerHost> host();
    // A CJob on a new apartment of the host. Call it through
    // Apartment::call<CJob>(...) and release it with ServerHost::releaseApartment.
    static std::shared_ptr<Apartment> createJob();
};
