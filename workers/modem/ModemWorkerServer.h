#pragma once

#include <memory>

class Apartment;
class ServerHost;

// The server "QOVAPDUThreadMGR": its host, and one CService per started modem
// connection or detection on an apartment of its own.
class ModemWorkerServer
{
public:
    static constexpr auto ProgramName = "QOVAPDUThreadMGR";

    static std::shared_ptr<ServerHost> host();
    static std::shared_ptr<Apartment> createService();
};
