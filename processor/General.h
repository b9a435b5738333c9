#pragma once

#include "platform/db/DbResultSet.h"
#include "processor/KeywordManager.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CTimeout;
class DbCommand;
class DbConnection;
class ReconnectingConnection;

namespace QOVAMessageProcessor {

class Parser;
class ProcessorLog;

// The processor's module data and its routines: the server connection, the
// data loaded once per start, the prepared commands, the keyword processing
// managers, and the processing pass. Lives on the processor's one thread.
class General
{
public:
    explicit General(ProcessorLog &log);
    ~General();
    General(const General &) = delete;
    General &operator=(const General &) = delete;

    // The StartManager arguments.
    QString SystemUserID;
    QString DBType;
    QString DBConStr;

    // 1 everything loaded and prepared, 0 after an error (logged).
    qint16 InitData();
    qint16 DestroyData();
    // 1 every manager initialised (or none to make), 0 otherwise (logged).
    qint16 InitAgentFramework();
    qint16 DestroyAgents();

    // One processing pass; the timer is paused while it handles rows. A lost
    // database connection ends the pass (the rows not yet handled stay
    // waiting) and is opened again at the next pass.
    void CheckMessages(Parser &parser, CTimeout &timer);
    // The connection was lost and is not back yet.
    bool databaseLost() const;

    // Bumped by every start and stop, so that a pass that yielded into one
    // of them ends without touching what was released or made anew.
    void nextGeneration() { ++m_generation; }

    qint32 pollInterval() const { return m_pollInterval; }
    qint32 pollBatch() const { return m_pollBatch; }

    // Loaded data, read by the parser and GetData.
    DbConnection *cnServer() const;
    const DbResultSet &rsRules() const { return m_rsRules; }
    bool rulesLoaded() const { return m_hasRules; }
    // The COMMAND values of the live keyword processors; null when not loaded.
    const QStringList *serviceCommandWords() const { return m_commandsOpen ? &m_commandWords : nullptr; }
    QStringList loadedIds(const DbResultSet &set, bool hasRows) const;
    QString loadedDataText() const;

    DbCommand *cmdQueueMessage() const { return m_cmdQueueMessage.get(); }
    DbCommand *cmdInsertUserMessage() const { return m_cmdInsertUserMessage.get(); }
    DbCommand *cmdDeleteMessage() const { return m_cmdDeleteMessage.get(); }
    DbCommand *cmdContactName() const { return m_cmdContactName.get(); }

    // The managers, by "AG" and the keyword processor's id, in creation order.
    QStringList agentKeys() const;

    // Creates the keyword processing managers; replaced by tests only.
    void setManagerFactory(KeywordManager::Factory factory) { m_managerFactory = std::move(factory); }

private:
    struct Row;
    void releaseData();
    void handleRow(Parser &parser, const DbResultSet &rows, bool rulesPresent, bool processorsPresent);
    std::optional<QString> findKeywordProcessor(const QString &text, qint32 accountId) const;
    KeywordManager *agent(const QString &key) const;

    ProcessorLog &m_log;
    quint64 m_generation = 0;
    bool m_dataLoaded = false;

    std::unique_ptr<ReconnectingConnection> m_cnServer;
    // The poll takes rows above this id; 0 once a poll reached the last row.
    qint32 m_pollFrom = 0;
    DbResultSet m_rsRules, m_rsUsers, m_rsAccounts, m_rsServices, m_rsServiceCommands, m_rsSettings;
    bool m_hasRules = false, m_hasUsers = false, m_hasAccounts = false, m_hasServices = false, m_hasCommands = false;
    bool m_commandsOpen = false;
    QStringList m_commandWords;
    std::optional<QHash<QString, QString>> m_colServiceAccounts;
    qint32 m_pollInterval = 5;
    qint32 m_pollBatch = 25;

    std::unique_ptr<DbCommand> m_cmdPollMessages;
    std::unique_ptr<DbCommand> m_cmdSetRuleStat;
    std::unique_ptr<DbCommand> m_cmdSetAgentStat;
    std::unique_ptr<DbCommand> m_cmdSetAgentStatAccepted;
    std::unique_ptr<DbCommand> m_cmdQueueMessage;
    std::unique_ptr<DbCommand> m_cmdInsertUserMessage;
    std::unique_ptr<DbCommand> m_cmdDeleteMessage;
    std::unique_ptr<DbCommand> m_cmdContactName;

    std::optional<std::vector<std::pair<QString, std::unique_ptr<KeywordManager>>>> m_colAgents;
    KeywordManager::Factory m_managerFactory;
};

} // namespace QOVAMessageProcessor
