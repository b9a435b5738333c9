#include "platform/com/ComRegistry.h"

#include "common/ProgramFolder.h"
#include "platform/com/PluginLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <optional>

namespace {

struct BuiltInClass {
    QString progId;
    ComRegistry::Factory factory;
};

QMutex &classesMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, BuiltInClass> &classes()
{
    static QHash<QString, BuiltInClass> table;
    return table;
}

QString classKey(const QString &progId)
{
    return progId.trimmed().toLower();
}

bool fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return false;
}

QString tableWriteError(const RegistryFile &registry)
{
    return QStringLiteral("The component table could not be written: %1").arg(registry.errorString());
}

} // namespace

bool ComRegistry::registerClass(const QString &progId, Factory factory)
{
    if (progId.trimmed().isEmpty() || !factory)
        return false;
    QMutexLocker lock(&classesMutex());
    classes().insert(classKey(progId), BuiltInClass{progId.trimmed(), std::move(factory)});
    return true;
}

bool ComRegistry::unregisterClass(const QString &progId)
{
    QMutexLocker lock(&classesMutex());
    return classes().remove(classKey(progId)) > 0;
}

bool ComRegistry::isBuiltIn(const QString &progId)
{
    QMutexLocker lock(&classesMutex());
    return classes().contains(classKey(progId));
}

ComRegistry::Registration::Registration(const char *progId, Factory factory)
{
    registerClass(QString::fromUtf8(progId), std::move(factory));
}

ComRegistry::ComRegistry(const QString &registryPath, const QString &pluginFolder)
    : m_registryPath(registryPath), m_pluginFolder(pluginFolder)
{
}

QString ComRegistry::pluginFolder() const
{
    if (!m_pluginFolder.isEmpty())
        return QDir(m_pluginFolder).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable(PluginFolderVariable);
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    const auto configured = RegistryFile(m_registryPath).value(SettingsKey, PluginFolderValue);
    if (configured && configured->type == RegistryValue::String && !configured->text.isEmpty())
        return QDir(configured->text).absolutePath();
    return QDir(programFolder()).absoluteFilePath(QStringLiteral("plugins"));
}

bool ComRegistry::resolve(const QString &path, bool mustExist, Resolved &resolved, QString *errorMessage) const
{
    const QString folder = pluginFolder();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return fail(errorMessage, QStringLiteral("The plug-in folder \"%1\" does not exist.").arg(folder));
    const QString folderCanonical = folderInfo.canonicalFilePath();

    if (path.trimmed().isEmpty())
        return fail(errorMessage, QStringLiteral("No library file was given."));
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (path.split(separators).contains(QStringLiteral(".."))) {
        return fail(errorMessage,
                    QStringLiteral("The library path \"%1\" contains \"..\"; libraries are loaded only from the "
                                   "plug-in folder \"%2\".")
                        .arg(path, folder));
    }

    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path);
    auto inside = [](const QString &file, const QString &dir) {
        return file.startsWith(dir + QLatin1Char('/')) && file.size() > dir.size() + 1;
    };
    const QFileInfo file(absolute);
    const QString outside =
        QStringLiteral("The library \"%1\" lies outside the plug-in folder \"%2\".").arg(path, folder);

    if (!file.exists()) {
        if (mustExist)
            return fail(errorMessage, QStringLiteral("The library \"%1\" does not exist.").arg(absolute));
        if (inside(absolute, folder))
            resolved.entry = absolute.mid(folder.size() + 1);
        else if (inside(absolute, folderCanonical))
            resolved.entry = absolute.mid(folderCanonical.size() + 1);
        else
            return fail(errorMessage, outside);
        resolved.canonicalPath.clear();
        return true;
    }

    // The file that would really be loaded, links followed, must lie inside.
    const QString canonical = file.canonicalFilePath();
    if (!inside(canonical, folderCanonical)) {
        if (inside(absolute, folder) || inside(absolute, folderCanonical)) {
            return fail(errorMessage, QStringLiteral("The library \"%1\" is a link that leads outside the plug-in "
                                                     "folder \"%2\".")
                                          .arg(path, folder));
        }
        return fail(errorMessage, outside);
    }
    if (!file.isFile())
        return fail(errorMessage, QStringLiteral("The library \"%1\" is not a file.").arg(path));

    if (inside(absolute, folder))
        resolved.entry = absolute.mid(folder.size() + 1);
    else if (inside(absolute, folderCanonical))
        resolved.entry = absolute.mid(folderCanonical.size() + 1);
    else
        resolved.entry = canonical.mid(folderCanonical.size() + 1);
    resolved.canonicalPath = canonical;
    return true;
}

std::unique_ptr<QObject> ComRegistry::create(const QString &progId, QString *errorMessage) const
{
    const QString id = progId.trimmed();
    if (id.isEmpty()) {
        fail(errorMessage, QStringLiteral("No ProgID was given."));
        return nullptr;
    }

    std::optional<BuiltInClass> builtIn;
    {
        QMutexLocker lock(&classesMutex());
        const auto it = classes().constFind(classKey(id));
        if (it != classes().constEnd())
            builtIn = *it;
    }
    if (builtIn) {
        try {
            std::unique_ptr<QObject> object = builtIn->factory();
            if (!object)
                fail(errorMessage, QStringLiteral("The class \"%1\" created no object.").arg(builtIn->progId));
            return object;
        } catch (const std::exception &e) {
            fail(errorMessage, QStringLiteral("The class \"%1\" could not be created: %2")
                                   .arg(builtIn->progId, QString::fromLocal8Bit(e.what())));
        } catch (...) {
            fail(errorMessage, QStringLiteral("The class \"%1\" could not be created.").arg(builtIn->progId));
        }
        return nullptr;
    }

    const QString entry = libraryOf(id);
    if (entry.isEmpty()) {
        fail(errorMessage, QStringLiteral("The ProgID \"%1\" is not registered.").arg(id));
        return nullptr;
    }
    Resolved resolved;
    if (!resolve(entry, true, resolved, errorMessage))
        return nullptr;
    const auto library = PluginLibrary::load(resolved.canonicalPath, errorMessage);
    if (!library)
        return nullptr;
    return library->create(id, errorMessage);
}

bool ComRegistry::canCreate(const QString &progId) const
{
    return create(progId) != nullptr;
}

QString ComRegistry::libraryOf(const QString &progId) const
{
    const auto value = RegistryFile(m_registryPath).value(ComponentsKey, progId.trimmed());
    if (!value || value->type != RegistryValue::String)
        return QString();
    return value->text;
}

bool ComRegistry::registerLibrary(const QString &path, QString *errorMessage, QStringList *progIds)
{
    Resolved resolved;
    if (!resolve(path, true, resolved, errorMessage))
        return false;
    const auto library = PluginLibrary::load(resolved.canonicalPath, errorMessage);
    if (!library)
        return false;

    const QStringList ids = library->progIds();
    for (const QString &id : ids) {
        if (isBuiltIn(id)) {
            return fail(errorMessage, QStringLiteral("The ProgID \"%1\" of the library \"%2\" belongs to a built-in "
                                                     "class.")
                                          .arg(id, path));
        }
        // The factory must really deliver each class it names.
        if (!library->create(id, errorMessage))
            return false;
    }

    RegistryFile registry(m_registryPath);
    QStringList written;
    for (const QString &id : ids) {
        if (!registry.setValue(ComponentsKey, id, RegistryValue::fromString(resolved.entry))) {
            const QString error = tableWriteError(registry);
            for (const QString &done : written)
                registry.removeValue(ComponentsKey, done);
            return fail(errorMessage, error);
        }
        written.append(id);
    }
    if (progIds)
        *progIds = ids;
    return true;
}

bool ComRegistry::unregisterLibrary(const QString &path, QString *errorMessage)
{
    Resolved resolved;
    if (!resolve(path, false, resolved, errorMessage))
        return false;

    RegistryFile registry(m_registryPath);
    QStringList matching;
    for (const QString &name : registry.valueNames(ComponentsKey)) {
        const auto value = registry.value(ComponentsKey, name);
        if (!value || value->type != RegistryValue::String)
            continue;
        bool same = QDir::cleanPath(value->text) == resolved.entry;
        if (!same && !resolved.canonicalPath.isEmpty()) {
            Resolved other;
            same = resolve(value->text, true, other, nullptr) && other.canonicalPath == resolved.canonicalPath;
        }
        if (same)
            matching.append(name);
    }
    if (matching.isEmpty())
        return fail(errorMessage, QStringLiteral("No ProgID of the library \"%1\" is registered.").arg(path));
    for (const QString &name : matching) {
        if (!registry.removeValue(ComponentsKey, name))
            return fail(errorMessage, tableWriteError(registry));
    }
    return true;
}
