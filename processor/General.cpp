#include "processor/General.h"

#include "common/CTimeout.h"
#include "common/LogFileNames.h"
#include "platform/com/Apartment.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "processor/CMessage.h"
#include "processor/KeywordMatcher.h"
#include "processor/LoadedDataText.h"
#include "processor/Parser.h"
#include "processor/ProcessorError.h"
#include "processor/ProcessorLog.h"
#include "processor/ProcessorSql.h"

#include <QTime>

#include <limits>

namespace QOVAMessageProcessor {


using namespace ProcessorError;

namespace {

const QString PassError = QStringLiteral("Error while processing messages. Sub: CheckMessages");

// Raised where the pass finds its connection lost: the pass ends there.
struct ConnectionLost {};

QString timeNow()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

DbResultSet load(DbConnection &connection, const QString &sql, const QVariantList &values = {})
{
    std::optional<DbResultSet> rows = connection.query(sql, values);
    if (!rows)
        raise(DatabaseError, connection.lastError());
    return *rows;
}

void exec(DbCommand &command, const QVariantList &values)
{
    if (!command.execute(values))
        raise(DatabaseError, command.lastError());
}

// A command on the connection, prepared when it has a text: a dialect
// command without one stays unprepared and fails when it is executed.
std::unique_ptr<DbCommand> prepared(DbConnection &connection, const QString &sql)
{
    auto command = std::make_unique<DbCommand>(connection);
    if (!sql.isEmpty() && !command->prepare(sql))
        raise(DatabaseError, command->lastError());
    return command;
}

QVariant required(const DbResultSet &rows, const char *field)
{
    const QVariant value = rows.value(QString::fromLatin1(field));
    if (value.isNull())
        raise(InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(QString::fromLatin1(field)));
    return value;
}

qint32 toInt32(const QVariant &value, const char *what)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        raise(TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(QString::fromLatin1(what)));
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        raise(Overflow, QStringLiteral("Overflow (%1)").arg(QString::fromLatin1(what)));
    return qint32(number);
}

} // namespace

General::General(ProcessorLog &log) : m_log(log), m_managerFactory(&KeywordManager::create) {}

DbConnection *General::cnServer() const
{
    return m_cnServer ? &m_cnServer->connection() : nullptr;
}

bool General::databaseLost() const
{
    return m_cnServer && m_cnServer->isLost();
}

General::~General()
{
    releaseData();
}

void General::releaseData()
{
    // Commands first: they are made on the connection.
    m_cmdPollMessages.reset();
    m_cmdSetRuleStat.reset();
    m_cmdSetAgentStat.reset();
    m_cmdSetAgentStatAccepted.reset();
    m_cmdQueueMessage.reset();
    m_cmdInsertUserMessage.reset();
    m_cmdDeleteMessage.reset();
    m_cmdContactName.reset();
    m_cnServer.reset();
    m_rsRules = m_rsUsers = m_rsAccounts = m_rsServices = m_rsServiceCommands = m_rsSettings = DbResultSet();
    m_hasRules = m_hasUsers = m_hasAccounts = m_hasServices = m_hasCommands = false;
    m_commandsOpen = false;
    m_commandWords.clear();
    m_colServiceAccounts.reset();
    m_pollFrom = 0;
}

qint16 General::InitData()
{
    try {
        releaseData();
        m_cnServer = std::make_unique<ReconnectingConnection>([this](const QString &line) { m_log.write(line); });
        m_log.write(QStringLiteral("Checking database connection..."));
        if (!m_cnServer->open(DBConStr))
            raise(DatabaseError, m_cnServer->lastError());
        m_log.write(QStringLiteral("Database connection OK"));

        m_log.write(QStringLiteral("Loading data..."));
        DbConnection &cn = m_cnServer->connection();
        m_rsRules = load(cn, ProcessorSql::rules());
        m_hasRules = !m_rsRules.isEmpty();
        m_rsUsers = load(cn, ProcessorSql::users());
        m_hasUsers = !m_rsUsers.isEmpty();
        m_rsAccounts = load(cn, ProcessorSql::accounts());
        m_hasAccounts = !m_rsAccounts.isEmpty();
        m_rsServices = load(cn, ProcessorSql::services());
        m_hasServices = !m_rsServices.isEmpty();
        m_rsServiceCommands = load(cn, ProcessorSql::serviceCommands());
        m_hasCommands = !m_rsServiceCommands.isEmpty();
        m_commandsOpen = true;
        for (m_rsServiceCommands.moveFirst(); !m_rsServiceCommands.isEof(); m_rsServiceCommands.moveNext())
            m_commandWords << m_rsServiceCommands.text(QStringLiteral("COMMAND"));
        m_rsSettings = load(cn, ProcessorSql::settings());

        // No row, a Null or a non-numeric interval: the default of 5 seconds.
        m_pollInterval = 5;
        if (!m_rsSettings.isEmpty()) {
            m_rsSettings.moveFirst();
            const QVariant value = m_rsSettings.value(QStringLiteral("Receive_Interval"));
            bool ok = false;
            const qint64 interval = value.isNull() ? 0 : value.toString().trimmed().toLongLong(&ok);
            if (ok) {
                if (interval < std::numeric_limits<qint32>::min() || interval > std::numeric_limits<qint32>::max())
                    raise(Overflow, QStringLiteral("Overflow (Receive_Interval)"));
                m_pollInterval = qint32(interval);
            }
        }
        const qint64 batch = qint64(m_pollInterval) * 5;
        if (batch < std::numeric_limits<qint32>::min() || batch > std::numeric_limits<qint32>::max())
            raise(Overflow, QStringLiteral("Overflow (poll batch)"));
        m_pollBatch = qint32(batch);
        m_log.write(QStringLiteral("Data loaded."));

        m_log.write(QStringLiteral("Loading AgentService-Account mappings..."));
        if (m_hasServices) {
            m_colServiceAccounts.emplace();
            for (m_rsServices.moveFirst(); !m_rsServices.isEof(); m_rsServices.moveNext()) {
                if (m_rsServices.text(QStringLiteral("Type")) != QLatin1String("I"))
                    continue;
                const QString id = m_rsServices.text(QStringLiteral("ID"));
                DbResultSet accounts = load(cn, ProcessorSql::serviceAccounts(), {id.toInt()});
                QStringList ids;
                for (accounts.moveFirst(); !accounts.isEof(); accounts.moveNext())
                    ids << accounts.text(QStringLiteral("ACCOUNT_ID"));
                const QString key = QStringLiteral("SV") + id;
                if (m_colServiceAccounts->contains(key))
                    raise(Other, QStringLiteral("This key is already associated with an element of this collection (%1)").arg(key));
                m_colServiceAccounts->insert(key, ids.join(u','));
            }
        }
        m_log.write(QStringLiteral("AgentService-Account mappings loaded."));

        m_log.write(QStringLiteral("Loading command objects..."));
        m_cmdPollMessages = prepared(cn, ProcessorSql::pollMessages(m_pollBatch).forWord(DBType));
        m_cmdSetRuleStat = prepared(cn, ProcessorSql::setRuleStat());
        m_cmdSetAgentStat = prepared(cn, ProcessorSql::setAgentStat());
        m_cmdSetAgentStatAccepted = prepared(cn, ProcessorSql::setAgentStatAccepted());
        m_cmdQueueMessage = prepared(cn, ProcessorSql::queueMessage().forWord(DBType));
        m_cmdInsertUserMessage = prepared(cn, ProcessorSql::insertUserMessage().forWord(DBType));
        m_cmdDeleteMessage = prepared(cn, ProcessorSql::deleteMessage());
        m_cmdContactName = prepared(cn, ProcessorSql::contactName());
        m_log.write(QStringLiteral("Command objects loaded."));
        m_dataLoaded = true;
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error initializing data for Message Processor. Sub: InitData"));
        m_dataLoaded = false;
        return 0;
    }
}

qint16 General::DestroyData()
{
    try {
        if (!m_dataLoaded)
            return 1;
        releaseData();
        m_dataLoaded = false;
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error destroying data for Message Processor. Sub: DestroyData"));
        return 0;
    }
}

qint16 General::InitAgentFramework()
{
    try {
        m_colAgents.emplace();
        if (!m_hasServices) {
            m_log.write(QStringLiteral("No Agents defined in the system."));
            return 1;
        }
        m_log.write(QStringLiteral("Initialising Agent Framework..."));
        DbResultSet services = m_rsServices;
        for (services.moveFirst(); !services.isEof(); services.moveNext()) {
            if (services.text(QStringLiteral("Type")) != QLatin1String("I"))
                continue;
            const QString id = services.text(QStringLiteral("ID"));
            const QString name = services.text(QStringLiteral("NAME"));
            m_log.write(QStringLiteral("Initializing Manager Thread for ") + name);
            const QString key = QStringLiteral("AG") + id;
            if (agent(key))
                raise(Other, QStringLiteral("This key is already associated with an element of this collection (%1)").arg(key));
            const qint32 verbose = toInt32(required(services, "Logging"), "Logging");
            QString why;
            std::unique_ptr<KeywordManager> manager = m_managerFactory(&why);
            if (!manager)
                raise(Other, QStringLiteral("Cannot create the keyword processing manager: ") + why);
            manager->setLogFile(LogFileNames::keywordProcessorLogPath(name, id));
            manager->setVerboseMode(verbose);
            if (manager->Init(services.text(QStringLiteral("ProgID"))) == 0) {
                m_log.write(QStringLiteral("Manager Initialization failed for ") + name);
                manager.reset();
                DestroyAgents();
                return 0;
            }
            m_colAgents->emplace_back(key, std::move(manager));
            m_log.write(QStringLiteral("Manager Initialization successful for ") + name);
        }
        m_log.write(QStringLiteral("Agent Framework initialised"));
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error initialising Agent Framework. Sub: InitAgentFramework"));
        return 0;
    }
}

qint16 General::DestroyAgents()
{
    try {
        if (!m_colAgents)
            return 1;
        if (!m_colAgents->empty()) {
            m_log.write(QStringLiteral("Destroying Agent Framework..."));
            while (!m_colAgents->empty()) {
                m_colAgents->back().second->Hault();
                m_colAgents->pop_back();
            }
            m_log.write(QStringLiteral("Agent Framework destroyed"));
        }
        m_colAgents.reset();
        return 1;
    } catch (...) {
        m_log.error(current(), QStringLiteral("Error destroying Agent Framework. Sub: DestroyAgents"));
        return 0;
    }
}

KeywordManager *General::agent(const QString &key) const
{
    if (!m_colAgents)
        return nullptr;
    for (const auto &entry : *m_colAgents) {
        if (entry.first == key)
            return entry.second.get();
    }
    return nullptr;
}

QStringList General::agentKeys() const
{
    QStringList keys;
    if (m_colAgents) {
        for (const auto &entry : *m_colAgents)
            keys << entry.first;
    }
    return keys;
}

QStringList General::loadedIds(const DbResultSet &set, bool hasRows) const
{
    QStringList ids;
    if (!hasRows)
        return ids;
    DbResultSet rows = set;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        ids << rows.text(QStringLiteral("ID"));
    return ids;
}

QString General::loadedDataText() const
{
    return LoadedDataText::build(loadedIds(m_rsUsers, m_hasUsers), loadedIds(m_rsAccounts, m_hasAccounts),
                                 loadedIds(m_rsServices, m_hasServices), loadedIds(m_rsRules, m_hasRules));
}

void General::CheckMessages(Parser &parser, CTimeout &timer)
{
    const quint64 generation = m_generation;
    std::optional<DbResultSet> rows;
    try {
        if (!m_cmdPollMessages)
            raise(DatabaseError, QStringLiteral("The processor's data is not loaded."));
        // One try per pass to open a lost connection; its line says why not.
        if (!m_cnServer->ensureOpen())
            return;
        if (!m_cmdPollMessages->isPrepared())
            raise(DatabaseError, QStringLiteral("The poll has no statement for the database type \"%1\".").arg(DBType));
        rows = m_cmdPollMessages->executeQuery({m_pollFrom});
        if (!rows) {
            const QString error = m_cmdPollMessages->lastError();
            m_cnServer->checkLost(error);
            raise(DatabaseError, error);
        }
    } catch (...) {
        m_log.error(current(), PassError);
        return;
    }
    if (rows->isEmpty()) {
        m_pollFrom = 0;
        return;
    }

    timer.StopTimer();
    m_log.write(QStringLiteral("New messages received..."));
    m_log.write(QStringLiteral("\tInitiating message processing : ") + timeNow());
    const bool rulesPresent = parser.RuleCount() > 0;
    const bool processorsPresent = m_hasServices;
    bool lost = false;
    qint32 lastId = m_pollFrom;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        try {
            lastId = qMax(lastId, rows->value(QStringLiteral("ID")).toInt());
            handleRow(parser, *rows, rulesPresent, processorsPresent);
        } catch (const ConnectionLost &) {
            lost = true;
        } catch (...) {
            const ErrorRecord error = current();
            m_log.error(error, PassError);
            // Only a failed statement asks the server whether it is still there.
            lost = error.number == DatabaseError && m_cnServer->checkLost(error.description);
        }
        if (lost)
            break; // the rest stays waiting for the pass after the reopen
        Apartment::yield();
        // A stop or a new start was served in the yield: what this pass
        // used is gone or belongs to the new start; leave the rest waiting.
        if (m_generation != generation)
            return;
    }
    // A full batch: the next pass goes on after it; else it starts over.
    if (!lost)
        m_pollFrom = rows->recordCount() >= m_pollBatch ? lastId : 0;
    try {
        timer.StartTimer();
        m_log.write(QStringLiteral("Completed processing new messages : ") + timeNow());
    } catch (...) {
        m_log.error(current(), PassError);
    }
}

void General::handleRow(Parser &parser, const DbResultSet &rows, bool rulesPresent, bool processorsPresent)
{
    const qint32 id = toInt32(required(rows, "ID"), "ID");
    const QString idText = QString::number(id);
    CMessage message;
    message.ShortMessage = required(rows, "MESSAGE_TEXT").toString();
    message.KavriMessageID = idText;
    message.KavriAccountID = toInt32(required(rows, "ACCOUNT_ID"), "ACCOUNT_ID");
    message.KavriAccountName = rows.text(QStringLiteral("NAME"));
    message.KavriContactName = QString();
    message.Source_Number = required(rows, "MESSAGE_FROM").toString();
    message.FinalStateDate = required(rows, "RECEIVE_DATE").toDate();
    message.FinalStateTime = rows.text(QStringLiteral("RECEIVE_TIME"));
    const qint32 ruleStat = toInt32(rows.value(QStringLiteral("RULESTAT")), "RULESTAT");
    const qint32 agentStat = toInt32(rows.value(QStringLiteral("AGENTSTAT")), "AGENTSTAT");
    const QString text = message.ShortMessage;
    const QString from = message.Source_Number;
    const qint32 accountId = message.KavriAccountID;

    // -1 is final: neither pass writes over it. The rule actions and the
    // code commit together, so a connection lost on the way leaves neither
    // and the row is due again, never replied to twice.
    if (rulesPresent) {
        if (ruleStat == 0) {
            m_log.write(QStringLiteral("\tExecuting Rules on Message : ") + idText);
            DbConnection &cn = m_cnServer->connection();
            if (!cn.beginTransaction())
                raise(DatabaseError, cn.lastError());
            try {
                const qint16 result = parser.ParseMessage(message);
                // The parser logged its error; a lost connection is not the rule's failure.
                if (result == -1 && m_cnServer->checkLost(QStringLiteral("The rules of message %1 failed.").arg(idText)))
                    throw ConnectionLost{};
                exec(*m_cmdSetRuleStat, {qint32(result), id});
                if (!cn.commit())
                    raise(DatabaseError, cn.lastError());
            } catch (...) {
                if (cn.inTransaction())
                    cn.rollback();
                throw;
            }
        }
    } else if (ruleStat != -1) {
        exec(*m_cmdSetRuleStat, {4, id});
    }

    if (!processorsPresent) {
        if (agentStat != -1)
            exec(*m_cmdSetAgentStat, {4, id});
        return;
    }
    if (agentStat != 0)
        return;
    const std::optional<QString> service = findKeywordProcessor(text, accountId);
    if (!service) {
        exec(*m_cmdSetAgentStat, {3, id});
        return;
    }
    KeywordManager *manager = agent(QStringLiteral("AG") + *service);
    if (!manager)
        raise(Other, QStringLiteral("No keyword processing manager for the keyword processor %1.").arg(*service));
    if (manager->Accept(idText, from, text, *service) == 1) {
        exec(*m_cmdSetAgentStatAccepted, {1, id});
        m_log.write(QStringLiteral("\tMessage ") + idText + QStringLiteral(" passed to AgentFramework."));
    } else {
        m_log.write(QStringLiteral("\tMessage ") + idText + QStringLiteral(" could not be passed to AgentFramework."));
    }
}

std::optional<QString> General::findKeywordProcessor(const QString &text, qint32 accountId) const
{
    if (!m_hasCommands)
        return std::nullopt;
    DbResultSet commands = m_rsServiceCommands;
    for (commands.moveFirst(); !commands.isEof(); commands.moveNext()) {
        if (!KeywordMatcher::MatchServiceCommand(text, commands.text(QStringLiteral("COMMAND"))))
            continue;
        // The first matching command decides, served connection or not.
        const QString service = commands.text(QStringLiteral("SERVICE_ID"));
        if (!m_colServiceAccounts)
            return std::nullopt;
        const auto list = m_colServiceAccounts->constFind(QStringLiteral("SV") + service);
        if (list == m_colServiceAccounts->constEnd())
            return std::nullopt;
        if (KeywordMatcher::connectionListContains(*list, accountId))
            return service;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace QOVAMessageProcessor
