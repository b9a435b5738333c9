#include "agents/recvworker/AgentPluginLoader.h"

#include "agents/include/AgentPlugin.h"
#include "platform/com/PluginLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QRegularExpression>

namespace {

std::unique_ptr<QObject> refuse(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return nullptr;
}

bool inside(const QString &file, const QString &dir)
{
    return !dir.isEmpty() && file.startsWith(dir + QLatin1Char('/')) && file.size() > dir.size() + 1;
}

} // namespace

AgentPluginLoader::AgentPluginLoader(const ComRegistry &registry) : m_registry(registry) {}

std::optional<AgentPluginLoader::Metadata> AgentPluginLoader::readMetadata(const QString &path, QString *errorMessage)
{
    // QPluginLoader reads the metadata section from the file; nothing of the
    // library runs until load().
    const QJsonObject json = QPluginLoader(path).metaData();
    if (json.isEmpty()) {
        refuse(errorMessage, QStringLiteral("The library \"%1\" carries no plug-in metadata.").arg(path));
        return std::nullopt;
    }
    Metadata metadata;
    metadata.interfaceId = json.value(QStringLiteral("IID")).toString();
    const QJsonObject own = json.value(QStringLiteral("MetaData")).toObject();
    metadata.apiVersion = own.value(QStringLiteral("apiVersion")).toInt(0);
    for (const QJsonValue &id : own.value(QStringLiteral("progIds")).toArray())
        metadata.progIds.append(id.toString());
    return metadata;
}

QString AgentPluginLoader::checkedLibrary(const QString &progId, QString *errorMessage) const
{
    auto fail = [errorMessage](const QString &text) {
        refuse(errorMessage, text);
        return QString();
    };
    const QString id = progId.trimmed();
    const QString entry = m_registry.libraryOf(id);
    if (id.isEmpty() || entry.isEmpty())
        return fail(QStringLiteral("The ProgID \"%1\" is not registered.").arg(id));

    const QString folder = m_registry.pluginFolder();
    const QString folderCanonical = QFileInfo(folder).canonicalFilePath();
    if (folderCanonical.isEmpty())
        return fail(QStringLiteral("The plug-in folder \"%1\" does not exist.").arg(folder));
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    if (entry.split(separators).contains(QStringLiteral("..")))
        return fail(QStringLiteral("The library \"%1\" lies outside the plug-in folder \"%2\".").arg(entry, folder));

    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(entry) ? entry : folder + QLatin1Char('/') + entry);
    const QFileInfo file(absolute);
    if (!file.exists())
        return fail(QStringLiteral("The library \"%1\" does not exist.").arg(absolute));
    const QString canonical = file.canonicalFilePath();
    if (!inside(canonical, folderCanonical)) {
        if (inside(absolute, folder) || inside(absolute, folderCanonical))
            return fail(QStringLiteral("The library \"%1\" is a link that leads outside the plug-in folder \"%2\".")
                            .arg(entry, folder));
        return fail(QStringLiteral("The library \"%1\" lies outside the plug-in folder \"%2\".").arg(entry, folder));
    }

    QString reason;
    const auto metadata = readMetadata(canonical, &reason);
    if (!metadata)
        return fail(reason);
    if (metadata->interfaceId != QLatin1String(QOVA_AGENT_INTERFACE_ID))
        return fail(QStringLiteral("The library \"%1\" has the interface id \"%2\"; \"%3\" is expected.")
                        .arg(entry, metadata->interfaceId, QStringLiteral(QOVA_AGENT_INTERFACE_ID)));
    if (metadata->apiVersion != QOVA_AGENT_API_VERSION)
        return fail(QStringLiteral("The library \"%1\" has the plug-in API version %2; version %3 is expected.")
                        .arg(entry)
                        .arg(metadata->apiVersion)
                        .arg(QOVA_AGENT_API_VERSION));
    if (!metadata->progIds.contains(id, Qt::CaseInsensitive))
        return fail(QStringLiteral("The library \"%1\" does not name the ProgID \"%2\".").arg(entry, id));
    return canonical;
}

std::unique_ptr<QObject> AgentPluginLoader::createFrom(const QString &libraryPath, const QString &progId,
                                                       QString *errorMessage) const
{
    const auto library = PluginLibrary::load(libraryPath, errorMessage);
    if (!library)
        return nullptr;
    return library->create(progId, errorMessage);
}

std::unique_ptr<QObject> AgentPluginLoader::create(const QString &progId, QString *errorMessage) const
{
    const QString path = checkedLibrary(progId, errorMessage);
    if (path.isEmpty())
        return nullptr;
    return createFrom(path, progId.trimmed(), errorMessage);
}

std::unique_ptr<QObject> AgentPluginLoader::createProperties(const QString &pluginProgId, QString *errorMessage) const
{
    const QString path = checkedLibrary(pluginProgId, errorMessage);
    if (path.isEmpty())
        return nullptr;
    const QString propertiesId = propertiesProgId(pluginProgId.trimmed());
    const auto metadata = readMetadata(path, errorMessage);
    if (!metadata)
        return nullptr;
    if (!metadata->progIds.contains(propertiesId, Qt::CaseInsensitive))
        return refuse(errorMessage,
                      QStringLiteral("The library \"%1\" does not name the ProgID \"%2\".").arg(path, propertiesId));
    return createFrom(path, propertiesId, errorMessage);
}

bool AgentPluginLoader::registerLibrary(const QString &path, QString *errorMessage, QStringList *progIds)
{
    const QString folder = m_registry.pluginFolder();
    const QString absolute = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path);
    const auto metadata = readMetadata(absolute, errorMessage);
    if (!metadata)
        return false;
    if (metadata->interfaceId != QLatin1String(QOVA_AGENT_INTERFACE_ID) || metadata->apiVersion != QOVA_AGENT_API_VERSION
        || metadata->progIds.isEmpty()) {
        refuse(errorMessage, QStringLiteral("The library \"%1\" is not a keyword processor plug-in of API version %2.")
                                 .arg(path)
                                 .arg(QOVA_AGENT_API_VERSION));
        return false;
    }
    return m_registry.registerLibrary(path, errorMessage, progIds);
}
