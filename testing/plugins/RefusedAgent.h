#pragma once
// A library the loader must refuse. Its static initialiser leaves a marker
// file "<name>.marker" in the program folder: proof that its code ran.
#include "agents/include/AgentPlugin.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace {
inline bool leaveMarker(const char *name)
{
    const QByteArray home = qgetenv("QOVA_HOME");
    if (home.isEmpty())
        return false;
    QFile marker(QString::fromLocal8Bit(home) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".marker"));
    return marker.open(QIODevice::WriteOnly);
}

} // namespace
