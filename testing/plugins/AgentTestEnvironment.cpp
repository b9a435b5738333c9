#include "testing/plugins/AgentTestEnvironment.h"

#include "agents/recvmanager/Manager.h"
#include "agents/recvworker/AgentPluginLoader.h"
#include "common/CTimeout.h"
#include "platform/com/ComRegistry.h"
#include "platform/registry/RegistryFile.h"
#include "util/RotatingLog.h"
#include "util/clsUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

AgentTestEnvironment::AgentTestEnvironment(int unitMs)
    : m_oldHome(qgetenv("QOVA_HOME")), m_oldRegistry(qgetenv("QOVA_REGISTRY")),
      m_oldPlugins(qgetenv("QOVA_PLUGIN_DIR")), m_oldUnit(CTimeout::timeUnitMs())
{
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("plugins"));
    qputenv("QOVA_HOME", home().toLocal8Bit());
    qputenv("QOVA_REGISTRY", registryPath().toLocal8Bit());
    qputenv("QOVA_PLUGIN_DIR", pluginFolder().toLocal8Bit());
    CTimeout::setTimeUnitMs(unitMs);
    setTimeouts(300, 100);
}

AgentTestEnvironment::~AgentTestEnvironment()
{
    auto restore = [](const char *name, const QByteArray &value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("QOVA_HOME", m_oldHome);
    restore("QOVA_REGISTRY", m_oldRegistry);
    restore("QOVA_PLUGIN_DIR", m_oldPlugins);
    CTimeout::setTimeUnitMs(m_oldUnit);
}

QString AgentTestEnvironment::home() const
{
    return m_dir.filePath(QStringLiteral("home"));
}

QString AgentTestEnvironment::pluginFolder() const
{
    return m_dir.filePath(QStringLiteral("plugins"));
}

QString AgentTestEnvironment::registryPath() const
{
    return m_dir.filePath(QStringLiteral("registry.reg"));
}

bool AgentTestEnvironment::installPlugin(const QString &libraryFile, const QString &fileName, const QStringList &progIds)
{
    const QString name = fileName.isEmpty() ? QFileInfo(libraryFile).fileName() : fileName;
    const QString target = pluginFolder() + QLatin1Char('/') + name;
    QFile::remove(target);
    if (!QFile::copy(libraryFile, target))
        return false;
    QStringList ids = progIds;
    if (ids.isEmpty()) {
        const auto metadata = AgentPluginLoader::readMetadata(target);
        if (!metadata)
            return false;
        ids = metadata->progIds;
    }
    for (const QString &id : ids) {
        if (!registerEntry(id, name))
            return false;
    }
    return true;
}

bool AgentTestEnvironment::registerEntry(const QString &progId, const QString &libraryPath)
{
    return RegistryFile(registryPath())
        .setValue(QString::fromLatin1(ComRegistry::ComponentsKey), progId, RegistryValue::fromString(libraryPath));
}

bool AgentTestEnvironment::setServerDatabase(const QString &connectionString, const QString &dbType)
{
    clsUtility util;
    return util.WriteRegistry_QOVA(QStringLiteral("ConParam"), connectionString, true)
        && util.WriteRegistry_QOVA(QStringLiteral("DBType"), dbType, false);
}

bool AgentTestEnvironment::setTimeouts(int processUnits, int stopUnits)
{
    RegistryFile registry(registryPath());
    const QString key = QString::fromLatin1(ComRegistry::SettingsKey);
    return registry.setValue(key, QString::fromLatin1(Manager::ProcessTimeoutValue), RegistryValue::fromDWord(processUnits))
        && registry.setValue(key, QString::fromLatin1(Manager::StopTimeoutValue), RegistryValue::fromDWord(stopUnits));
}

bool AgentTestEnvironment::releaseLatch(const QString &token) const
{
    QFile latch(home() + QLatin1Char('/') + token + QStringLiteral(".latch"));
    return latch.open(QIODevice::WriteOnly);
}

bool AgentTestEnvironment::holdInit(const QString &token) const
{
    QSaveFile hold(home() + QStringLiteral("/init.hold")); // never seen half written
    return hold.open(QIODevice::WriteOnly) && hold.write(token.toUtf8()) == token.toUtf8().size() && hold.commit();
}

bool AgentTestEnvironment::markerExists(const QString &name) const
{
    return QFile::exists(home() + QLatin1Char('/') + name + QStringLiteral(".marker"));
}

QString AgentTestEnvironment::readLog(const QString &logFile)
{
    QFile file(RotatingLog::liveFileName(logFile));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString AgentTestEnvironment::testAgentFile()
{
    return QStringLiteral(QOVA_TEST_AGENT_FILE);
}

QString AgentTestEnvironment::wrongIdFile()
{
    return QStringLiteral(QOVA_REFUSED_WRONGID_FILE);
}

QString AgentTestEnvironment::version2File()
{
    return QStringLiteral(QOVA_REFUSED_V2_FILE);
}

QString AgentTestEnvironment::postOutsideProgram()
{
    return QStringLiteral(QOVA_POST_OUTSIDE_PROGRAM);
}
