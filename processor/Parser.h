#pragma once

#include "processor/CMessage.h"
#include "processor/RuleTable.h"

#include <QList>
#include <QString>

#include <optional>

namespace QOVAMessageProcessor {

class General;
class ProcessorLog;

// The rule parser (the processor's one RuleParser): the active rules and the
// connections' sender data, read once per start, the evaluation of a message
// against the rules in priority order, and the rules' actions.
class Parser
{
public:
    Parser(ProcessorLog &log, General &general);

    // Loads the rules and the sender data; 1 ready, 0 failed (logged).
    qint16 Init();
    // 2 at least one rule was applied, 3 none matched, -1 failed (logged).
    qint16 ParseMessage(QOVAMessageProcessor::CMessage &message);
    qint32 RuleCount() const { return m_ruleTable.count(); }
    const RuleTable &ruleTable() const { return m_ruleTable; }

private:
    struct SenderRow {
        QString ID;
        QString SOURCE_ADDR;
        QString DEST_ADDR_TON;
        QString DEST_ADDR_NPI;
    };

    qint16 CheckRule(qint32 &index, const QOVAMessageProcessor::CMessage &message);
    qint16 ApplyRule(qint32 &index, QOVAMessageProcessor::CMessage &message);
    qint16 LoadServerRules();
    qint16 LoadSenderAddressses();
    QString GetSenderAddress(const QString &account);
    QString GetDestTON(const QString &account);
    QString DestNPIs(const QString &account);
    const SenderRow *senderRow(const QString &account) const;

    void distribute(const RuleTable::Row &rule, QOVAMessageProcessor::CMessage &message);
    void reply(const RuleTable::Row &rule, const QOVAMessageProcessor::CMessage &message);
    void alert(const RuleTable::Row &rule, const QOVAMessageProcessor::CMessage &message);
    void queue(const QString &account, const QString &to, const QString &text, const QString &sender,
               const QString &ton, const QString &npi);

    ProcessorLog &m_log;
    General &m_general;
    RuleTable m_ruleTable;
    std::optional<QList<SenderRow>> m_senderTable;
};

} // namespace QOVAMessageProcessor
