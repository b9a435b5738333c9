#include "server/config/SerialPortLines.h"

#include "platform/serial/SerialPortList.h"

namespace {
const QString Separator = QStringLiteral(" = ");
}

QStringList SerialPortLines::lines(const QString &registryPath)
{
    QStringList out;
    for (const SerialPortEntry &entry : SerialPortList::ports(registryPath)) {
        if (!entry.deviceName.isEmpty())
            out << entry.portName + Separator + entry.deviceName;
    }
    return out;
}

QStringList SerialPortLines::portNames(const QString &registryPath)
{
    QStringList out;
    for (const SerialPortEntry &entry : SerialPortList::ports(registryPath))
        out << entry.portName;
    return out;
}

QString SerialPortLines::portOf(const QString &line)
{
    const qsizetype at = line.indexOf(Separator);
    return at < 0 ? line : line.left(at);
}
