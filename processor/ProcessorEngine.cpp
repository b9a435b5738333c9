#include "processor/ProcessorEngine.h"

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "processor/ProcessorError.h"

namespace QOVAMessageProcessor {

ProcessorEngine::ProcessorEngine(std::shared_ptr<std::atomic<qint16>> status, QObject *parent)
    : QObject(parent), m_general(m_log), m_ruleParser(m_log, m_general), tmrDBPoll(new CTimeout(this)),
      m_status(std::move(status))
{
    m_status->store(0);
    connect(tmrDBPoll, &CTimeout::Timeout, this, &ProcessorEngine::tmrDBPoll_Timeout);
}

ProcessorEngine::~ProcessorEngine()
{
    // The managers are left alone here: the main program stops first.
    try {
        tmrDBPoll->StopTimer();
        m_general.nextGeneration();
        m_general.DestroyData();
    } catch (...) {
    }
}

qint16 ProcessorEngine::StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                                     const QString &DBConStr, const QString &LogFilePath)
{
    try {
        // The caller first: a refused call changes neither the log nor the status.
        if (!isCallerIdentity(CID)) {
            m_log.write(QStringLiteral("Invalid call to Message Processor"));
            return -1;
        }
        if (!LogFilePath.isEmpty())
            m_log.setLogFile(LogFilePath);
        // A running or failed processor is stopped first, so nothing is made twice.
        if (m_status->load() != 0)
            StopManager();

        m_log.write(QStringLiteral("Starting Message Processor Engine..."));
        setStatus(0);
        m_databaseLost = false;
        m_general.nextGeneration();
        m_general.SystemUserID = SystemUserID;
        m_general.DBConStr = DBConStr;
        m_general.DBType = DBType;

        if (m_general.InitData() == 0) {
            setStatus(-1);
            return -1;
        }
        if (m_ruleParser.Init() == 0) {
            setStatus(-1);
            return -1;
        }
        if (m_general.InitAgentFramework() == 0) {
            setStatus(-1);
            return -1;
        }
        tmrDBPoll->setTimeOutValue(m_general.pollInterval());
        if (m_general.pollInterval() <= 0)
            m_log.write(QStringLiteral("Receive interval is 0 or less; received messages will not be processed."));
        else if (!tmrDBPoll->StartTimer())
            throw ErrorException(tmrDBPoll->lastError());
        setStatus(1);
        m_log.write(QStringLiteral("Message Processor Engine started successfully."));
        return 1;
    } catch (...) {
        m_log.error(ProcessorError::current(), QStringLiteral("Error starting Message Processor. Sub: Start"));
        setStatus(-1);
        return 0;
    }
}

qint16 ProcessorEngine::StopManager()
{
    try {
        m_general.nextGeneration();
        m_general.DestroyData();
        m_general.DestroyAgents();
        tmrDBPoll->StopTimer();
        m_databaseLost = false;
        setStatus(0);
    } catch (...) {
        m_log.error(ProcessorError::current(), QStringLiteral("Error stopping Message Processor. Sub: Stop"));
        setStatus(-1);
    }
    return 0;
}

QString ProcessorEngine::GetData()
{
    try {
        if (m_status->load() != 1)
            return QString();
        return m_general.loadedDataText();
    } catch (...) {
        m_log.error(ProcessorError::current(), QStringLiteral("Error while retrieving loaded data. Sub: GetData"));
        return QString();
    }
}

void ProcessorEngine::tmrDBPoll_Timeout()
{
    try {
        m_general.CheckMessages(m_ruleParser, *tmrDBPoll);
        // A lost database is a failed state while it lasts; a stop or start
        // served inside the pass has set its own status.
        const qint16 status = m_status->load();
        if (status == 1 || (status == -1 && m_databaseLost)) {
            m_databaseLost = m_general.databaseLost();
            setStatus(m_databaseLost ? -1 : 1);
        }
    } catch (...) {
        m_log.error(ProcessorError::current(), QStringLiteral("Error while processing messages. Sub: CheckMessages"));
    }
}

} // namespace QOVAMessageProcessor
