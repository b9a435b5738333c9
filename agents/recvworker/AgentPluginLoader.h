#pragma once

#include "platform/com/ComRegistry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Creates keyword processor plug-ins by ProgID, only from libraries that are
// registered in the component table, lie inside the plug-in folder (links
// followed) and whose metadata, read from the file without running any of
// its code, names the agent interface id, API version 1 and the ProgID. Only
// then is the library loaded through platform/com.
class AgentPluginLoader
{
public:
    explicit AgentPluginLoader(const ComRegistry &registry = ComRegistry());

    struct Metadata {
        QString interfaceId;
        int apiVersion = 0;
        QStringList progIds;
    };
    // The agent metadata of a library file; nullopt with the reason when the
    // file carries none.
    static std::optional<Metadata> readMetadata(const QString &path, QString *errorMessage = nullptr);

    // The checked library file of the ProgID: canonical path, inside the
    // plug-in folder, with metadata naming the ProgID. Empty with the reason
    // otherwise.
    QString checkedLibrary(const QString &progId, QString *errorMessage = nullptr) const;

    // A new object of the ProgID from its checked library.
    std::unique_ptr<QObject> create(const QString &progId, QString *errorMessage = nullptr) const;
    // The property page of a plug-in's ProgID, found only in the library
    // registered for that ProgID (propertiesProgId).
    std::unique_ptr<QObject> createProperties(const QString &pluginProgId, QString *errorMessage = nullptr) const;

    // Checks a library's metadata, then registers it with the component
    // table (platform/com: it is loaded and each of its ProgIDs created once).
    bool registerLibrary(const QString &path, QString *errorMessage = nullptr, QStringList *progIds = nullptr);

private:
    std::unique_ptr<QObject> createFrom(const QString &libraryPath, const QString &progId,
                                        QString *errorMessage) const;
    ComRegistry m_registry;
};
