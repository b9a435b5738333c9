#include "server/config/PluginRegistration.h"

#include "agents/recvworker/AgentPluginLoader.h"
#include "platform/com/ComRegistry.h"
#include "server/runtime/Service.h"

PluginRegistration::PluginRegistration(const ComRegistry &registry) : m_registry(registry) {}

bool PluginRegistration::IsRegistered(const QString &progId) const
{
    if (progId.isEmpty())
        return false;
    try {
        return AgentPluginLoader(m_registry).create(progId) != nullptr;
    } catch (...) {
        return false;
    }
}

void PluginRegistration::registerLibrary(const QString &path) const
{
    QString reason;
    if (!AgentPluginLoader(m_registry).registerLibrary(path, &reason))
        Service::LogLine(QStringLiteral(" Keyword processor library could not be registered: ") + reason);
}

void PluginRegistration::unregisterLibrary(const QString &path) const
{
    QString reason;
    ComRegistry registry(m_registry.registryPath(), m_registry.pluginFolder());
    if (!registry.unregisterLibrary(path, &reason))
        Service::LogLine(QStringLiteral(" Keyword processor library could not be unregistered: ") + reason);
}
