#pragma once

#include "platform/registry/RegistryFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Creation of objects by ProgID ("QOVAUtil.clsUtility"). Built-in classes
// register a factory with the process; component libraries (keyword
// processors) are found through the component table of the registry file
// (value name = ProgID, text = the library's file name inside the plug-in
// folder). Libraries are loaded only from the plug-in folder: absolute paths
// elsewhere, ".." and symbolic links leading out of it are refused.
class ComRegistry
{
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;

    static constexpr auto ComponentsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS\\Components";
    static constexpr auto SettingsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS";
    static constexpr auto PluginFolderValue = "PluginFolder";
    static constexpr auto PluginFolderVariable = "QOVA_PLUGIN_DIR";

    // Built-in classes, for the whole process. A ProgID is matched without
    // regard to case; registering it again replaces the factory.
    static bool registerClass(const QString &progId, Factory factory);
    static bool unregisterClass(const QString &progId);
    static bool isBuiltIn(const QString &progId);

    // Registers a built-in class during static initialisation:
    //   static const ComRegistry::Registration reg("QOVAUtil.clsUtility", [] { ... });
    struct Registration {
        Registration(const char *progId, Factory factory);
    };

    // pluginFolder empty: QOVA_PLUGIN_DIR, else the registry value
    // PluginFolder of SettingsKey, else <program folder>/plugins.
    explicit ComRegistry(const QString &registryPath = RegistryFile::defaultPath(),
                         const QString &pluginFolder = QString());

    QString registryPath() const { return m_registryPath; }
    QString pluginFolder() const;

    // A new object of the ProgID on the calling thread, owned by the caller;
    // null with the reason when it cannot be created.
    std::unique_ptr<QObject> create(const QString &progId, QString *errorMessage = nullptr) const;
    template <class T>
    std::unique_ptr<T> createAs(const QString &progId, QString *errorMessage = nullptr) const;
    // Whether an object of the ProgID can be created now: one is created and
    // released at once. An empty ProgID gives false.
    bool canCreate(const QString &progId) const;

    // The component table's library entry of the ProgID; empty when none.
    QString libraryOf(const QString &progId) const;

    // Loads the library (a path inside the plug-in folder, or relative to
    // it), checks the contract and that it creates an object of each of its
    // ProgIDs, then writes its ProgIDs into the component table.
    bool registerLibrary(const QString &path, QString *errorMessage = nullptr, QStringList *progIds = nullptr);
    // Removes every table entry of the library.
    bool unregisterLibrary(const QString &path, QString *errorMessage = nullptr);

private:
    struct Resolved {
        QString canonicalPath; // the file that is loaded
        QString entry;         // what the table holds: the path relative to the folder
    };
    bool resolve(const QString &path, bool mustExist, Resolved &resolved, QString *errorMessage) const;

    QString m_registryPath;
    QString m_pluginFolder;
};

template <class T>
std::unique_ptr<T> ComRegistry::createAs(const QString &progId, QString *errorMessage) const
{
    std::unique_ptr<QObject> object = create(progId, errorMessage);
    if (!object)
        return nullptr;
    T *typed = dynamic_cast<T *>(object.get());
    if (!typed) {
        if (errorMessage)
            *errorMessage = QStringLiteral("The object of the ProgID \"%1\" is not of the expected class.").arg(progId);
        return nullptr;
    }
    object.release();
    return std::unique_ptr<T>(typed);
}
