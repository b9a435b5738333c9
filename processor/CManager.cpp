#include "processor/CManager.h"

#include "platform/com/ComRegistry.h"
#include "platform/com/ServerHost.h"
#include "processor/ProcessorEngine.h"


namespace QOVAMessageProcessor {

CManager::CManager(QObject *parent)
    : QObject(parent), m_host(serverHost()), m_status(std::make_shared<std::atomic<qint16>>(0))
{
    auto status = m_status;
    m_apartment = m_host->createApartment([status] { return std::make_unique<ProcessorEngine>(status); },
                                          QString::fromLatin1(ProgID));
}

CManager::~CManager()
{
    if (m_apartment)
        m_host->releaseApartment(m_apartment);
}

qint16 CManager::StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                              const QString &DBConStr, const QString &LogFilePath)
{
    if (!m_apartment)
        return 0;
    return m_apartment->call<ProcessorEngine>([&](ProcessorEngine &engine) {
        return engine.StartManager(SystemUserID, CID, DBType, DBConStr, LogFilePath);
    });
}

qint16 CManager::StopManager()
{
    if (m_apartment)
        m_apartment->call<ProcessorEngine>([](ProcessorEngine &engine) { return engine.StopManager(); });
    return 0;
}

qint16 CManager::Status() const
{
    return m_status->load();
}

QString CManager::GetData()
{
    if (!m_apartment)
        return QString();
    return m_apartment->call<ProcessorEngine>([](ProcessorEngine &engine) { return engine.GetData(); });
}

qint32 CManager::GetProcessID() const
{
    return m_host->GetProcessID();
}

std::shared_ptr<ServerHost> CManager::serverHost()
{
    return ServerHost::running(QString::fromLatin1(ProgramName));
}

bool CManager::registerClass()
{
    return ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<CManager>(); });
}

} // namespace QOVAMessageProcessor
