#include "platform/com/PluginLibrary.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// A ProgID list without its end marker must not run through memory for long.
constexpr int MaxProgIds = 256;

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, std::shared_ptr<const PluginLibrary>> &cache()
{
    static QHash<QString, std::shared_ptr<const PluginLibrary>> libraries;
    return libraries;
}

void setError(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
}

} // namespace

std::shared_ptr<const PluginLibrary> PluginLibrary::load(const QString &path, QString *errorMessage)
{
    // Loading runs the library's initialisers: one load at a time, once per path.
    QMutexLocker lock(&cacheMutex());
    if (auto cached = cache().value(path))
        return cached;

    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        setError(errorMessage, QStringLiteral("The library \"%1\" could not be loaded: %2")
                                   .arg(path, library->errorString()));
        return nullptr;
    }
    auto refuse = [&](const QString &text) -> std::shared_ptr<const PluginLibrary> {
        library->unload();
        setError(errorMessage, text);
        return nullptr;
    };
    auto missing = [&](const char *symbol) {
        return QStringLiteral("The library \"%1\" is not a component library: it exports no %2.")
            .arg(path, QLatin1String(symbol));
    };

    auto interfaceId =
        reinterpret_cast<QovaPlugin::InterfaceIdFunction>(library->resolve(QovaPlugin::InterfaceIdSymbol));
    if (!interfaceId)
        return refuse(missing(QovaPlugin::InterfaceIdSymbol));
    const char *id = interfaceId();
    if (!id || qstrcmp(id, QOVA_PLUGIN_INTERFACE_ID) != 0) {
        return refuse(QStringLiteral("The library \"%1\" has the interface id \"%2\"; \"%3\" is expected.")
                          .arg(path, QString::fromUtf8(id ? id : ""), QStringLiteral(QOVA_PLUGIN_INTERFACE_ID)));
    }

    auto version = reinterpret_cast<QovaPlugin::VersionFunction>(library->resolve(QovaPlugin::VersionSymbol));
    if (!version)
        return refuse(missing(QovaPlugin::VersionSymbol));
    if (const int v = version(); v != QOVA_PLUGIN_VERSION) {
        return refuse(QStringLiteral("The library \"%1\" has the interface version %2; version %3 is expected.")
                          .arg(path)
                          .arg(v)
                          .arg(QOVA_PLUGIN_VERSION));
    }

    auto progIdsOf = reinterpret_cast<QovaPlugin::ProgIdsFunction>(library->resolve(QovaPlugin::ProgIdsSymbol));
    if (!progIdsOf)
        return refuse(missing(QovaPlugin::ProgIdsSymbol));
    QStringList progIds;
    if (const char *const *ids = progIdsOf()) {
        for (int i = 0; i < MaxProgIds && ids[i]; ++i) {
            const QString progId = QString::fromUtf8(ids[i]).trimmed();
            if (!progId.isEmpty() && !progIds.contains(progId, Qt::CaseInsensitive))
                progIds.append(progId);
        }
    }
    if (progIds.isEmpty())
        return refuse(QStringLiteral("The library \"%1\" names no ProgID.").arg(path));

    auto create = reinterpret_cast<QovaPlugin::CreateFunction>(library->resolve(QovaPlugin::CreateSymbol));
    if (!create) {
        return refuse(QStringLiteral("The library \"%1\" exports no factory (%2).")
                          .arg(path, QLatin1String(QovaPlugin::CreateSymbol)));
    }

    std::shared_ptr<PluginLibrary> plugin(new PluginLibrary);
    plugin->m_path = path;
    plugin->m_progIds = progIds;
    plugin->m_create = create;
    plugin->m_library = std::move(library);
    cache().insert(path, plugin);
    return plugin;
}

bool PluginLibrary::provides(const QString &progId) const
{
    return m_progIds.contains(progId, Qt::CaseInsensitive);
}

std::unique_ptr<QObject> PluginLibrary::create(const QString &progId, QString *errorMessage) const
{
    // The library is asked by its own spelling of the ProgID.
    const auto it = std::find_if(m_progIds.begin(), m_progIds.end(),
                                 [&](const QString &id) { return id.compare(progId, Qt::CaseInsensitive) == 0; });
    if (it == m_progIds.end()) {
        setError(errorMessage, QStringLiteral("The library \"%1\" does not name the ProgID \"%2\".").arg(m_path, progId));
        return nullptr;
    }
    QObject *object = nullptr;
    try {
        object = m_create(it->toUtf8().constData());
    } catch (...) {
        object = nullptr;
    }
    if (!object) {
        setError(errorMessage,
                 QStringLiteral("The library \"%1\" created no object for the ProgID \"%2\".").arg(m_path, *it));
        return nullptr;
    }
    return std::unique_ptr<QObject>(object);
}
