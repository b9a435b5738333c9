#pragma once

#include "processor/General.h"
#include "processor/Parser.h"
#include "processor/ProcessorLog.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class CTimeout;

namespace QOVAMessageProcessor {

// The message processor's server object: it lives on the apartment thread of
// the "QOVAMessageProcessor" host with all its module data, the rule parser
// and the poll timer. CManager calls it from other threads.
class ProcessorEngine : public QObject
{
    Q_OBJECT

public:
    // status: the engine status, shared with CManager so that Status never
    // waits for a pass.
    explicit ProcessorEngine(std::shared_ptr<std::atomic<qint16>> status, QObject *parent = nullptr);
    ~ProcessorEngine() override;

    qint16 StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                        const QString &DBConStr, const QString &LogFilePath);
    qint16 StopManager();
    QString GetData();

    QString logFile() const { return m_log.logFile(); }
    General &general() { return m_general; }
    const Parser &ruleParser() const { return m_ruleParser; }
    CTimeout &pollTimer() { return *tmrDBPoll; }

private slots:
    void tmrDBPoll_Timeout();

private:
    void setStatus(qint16 status) { m_status->store(status); }

    ProcessorLog m_log;
    General m_general;
    Parser m_ruleParser;
    CTimeout *tmrDBPoll; // child
    std::shared_ptr<std::atomic<qint16>> m_status;
    bool m_databaseLost = false; // the -1 of m_status is the lost database's
};

} // namespace QOVAMessageProcessor
