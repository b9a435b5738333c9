#pragma once

#include "platform/com/QovaPlugin.h"

#include <QLibrary>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A component library loaded and checked against the plug-in contract. Once
// loaded it stays loaded for the rest of the process, so objects it created
// may outlive every reference to it.
class PluginLibrary
{
public:
    // Loads the library at this path (already checked to lie in the plug-in
    // folder) and checks its interface id, version, ProgIDs and factory. The
    // same path gives the same library. Null with the reason on refusal.
    static std::shared_ptr<const PluginLibrary> load(const QString &path, QString *errorMessage = nullptr);

    QString path() const { return m_path; }
    QStringList progIds() const { return m_progIds; }
    bool provides(const QString &progId) const;

    // A new object of the ProgID; null with the reason when the library
    // creates none.
    std::unique_ptr<QObject> create(const QString &progId, QString *errorMessage = nullptr) const;

private:
    PluginLibrary() = default;

    QString m_path;
    QStringList m_progIds;
    QovaPlugin::CreateFunction m_create = nullptr;
    std::unique_ptr<QLibrary> m_library;
};
