#pragma once

#include <QString>
#include <QStringList>

// The serial port picker's lines: "<port name> = <device name>" for each
// entry of SerialPortList, and the port name of a chosen line.
class SerialPortLines
{
public:
    static QStringList lines(const QString &registryPath);
    static QStringList portNames(const QString &registryPath);
    static QString portOf(const QString &line);
};
