#pragma once

#include "platform/registry/RegistryFile.h"

#include <QList>
#include <QString>

// One candidate port: the device name (the registry value's name, or the
// system location of a port the system reports) and the port name to open
// (a name such as "ttyUSB0" or a full device path).
struct SerialPortEntry {
    QString deviceName;
    QString portName;

    bool operator==(const SerialPortEntry &) const = default;
};

// The machine's serial ports, standing in for the key
// HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM. Read fresh at every call.
class SerialPortList
{
public:
    static constexpr auto RegistryKey = "HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

    // The values of RegistryKey in file order (data up to its first NUL),
    // then the ports of the system not already named there.
    static QList<SerialPortEntry> ports(const QString &registryPath = RegistryFile::defaultPath());

    // Only the values of RegistryKey, in file order.
    static QList<SerialPortEntry> registryPorts(const QString &registryPath = RegistryFile::defaultPath());

    // Whether a port search should probe the entry: not a blank device name,
    // nor one naming a built-in port ("Serial" in its name, exact case), nor
    // a built-in UART (ttyS<n>).
    static bool isSearchCandidate(const SerialPortEntry &entry);
};
