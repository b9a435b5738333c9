#include "platform/serial/SerialPortList.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

QString upToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString valueText(const RegistryValue &value)
{
    switch (value.type) {
    case RegistryValue::String:
        return upToNul(value.text);
    case RegistryValue::Binary:
        return upToNul(QString::fromLatin1(value.bytes));
    case RegistryValue::DWord:
        return QString::number(value.dword);
    }
    return {};
}

// The same device named two ways ("ttyUSB0", "/dev/ttyUSB0") counts once.
QString devicePath(const QString &portName)
{
    return portName.startsWith(u'/') ? portName : QStringLiteral("/dev/") + portName;
}

} // namespace

QList<SerialPortEntry> SerialPortList::registryPorts(const QString &registryPath)
{
    QList<SerialPortEntry> result;
    const RegistryFile file(registryPath);
    const QString key = QString::fromLatin1(RegistryKey);
    for (const QString &name : file.valueNames(key)) {
        const auto value = file.value(key, name);
        if (!value)
            continue;
        result.append({name, valueText(*value)});
    }
    return result;
}

QList<SerialPortEntry> SerialPortList::ports(const QString &registryPath)
{
    QList<SerialPortEntry> result = registryPorts(registryPath);
    QStringList named;
    for (const SerialPortEntry &entry : result)
        named.append(devicePath(entry.portName));
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString location = info.systemLocation();
        if (named.contains(devicePath(location)) || named.contains(devicePath(info.portName())))
            continue;
        named.append(devicePath(location));
        result.append({location, info.portName()});
    }
    return result;
}

bool SerialPortList::isSearchCandidate(const SerialPortEntry &entry)
{
    if (entry.deviceName.trimmed().isEmpty() || entry.deviceName.contains(QLatin1String("Serial")))
        return false;
    for (const QString &name : {entry.portName, entry.deviceName}) {
        const QString file = QFileInfo(name).fileName();
        if (file.size() > 4 && file.startsWith(QLatin1String("ttyS")) && file.at(4).isDigit())
            return false;
    }
    return true;
}
