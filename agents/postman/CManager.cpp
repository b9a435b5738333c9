#include "agents/postman/CManager.h"

#include "agents/postman/PostmanHost.h"
#include "common/ProgramFolder.h"
#include "common/SecretMask.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "util/clsUtility.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace {

const QString Prefix = QStringLiteral("QOVAPostman: ");

// ADO's unspecified-error number, carried by database failures.
constexpr qint32 DatabaseError = qint32(0x80004005);
constexpr qint32 TypeMismatch = 13;

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

// A whole number from a text or number, rounded half to even like the
// platform's conversion; anything else is a type mismatch.
qint32 toWholeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || text.trimmed().isEmpty())
        throw ErrorException(TypeMismatch, QStringLiteral("Type mismatch"), QStringLiteral("QOVAPostman"));
    const double rounded = std::nearbyint(value);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        throw ErrorException(6, QStringLiteral("Overflow"), QStringLiteral("QOVAPostman"));
    return qint32(rounded);
}

ErrorException databaseError(const QString &text)
{
    return ErrorException(DatabaseError, maskSecrets(text), QStringLiteral("QOVAPostman"));
}

QString commandLine()
{
    QString line = QCoreApplication::arguments().join(QLatin1Char(' '));
    line.remove(QLatin1Char('"'));
    return line.trimmed();
}

bool validScheduledDate(const QString &date)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    return digits.match(date).hasMatch() && QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid();
}

bool validScheduledTime(const QString &time)
{
    static const QRegularExpression form(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    return time.isEmpty()
        || (form.match(time).hasMatch() && QTime::fromString(time, QStringLiteral("HH:mm:ss")).isValid());
}

QString insertText(const QString &dateExpression, const QString &timeExpression, bool scheduled,
                   const QString &unicodeColumn)
{
    QString columns = QStringLiteral("USER_ID, ACCOUNT_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, CUSTOM_ID, "
                                     "CREATE_DATE, CREATE_TIME, FLASH, ")
        + unicodeColumn + QStringLiteral(", ");
    QString values = QStringLiteral("?, ?, ?, ?, ?, ?, ") + dateExpression + QStringLiteral(", ") + timeExpression
        + QStringLiteral(", ?, ?, ");
    if (scheduled) {
        columns += QStringLiteral("SCHEDULED_DATE, SCHEDULED_TIME, ");
        values += QStringLiteral("?, ?, ");
    }
    columns += QStringLiteral("ACKREQD, ADDR_TON, PRIORITY, SENDER_ADDRESS, ADDR_NPI");
    values += QStringLiteral("?, ?, ?, ?, ?");
    return QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (") + columns + QStringLiteral(") VALUES (") + values
        + QStringLiteral(")");
}

SqlText inserts(bool scheduled)
{
    return SqlText{
        .sqlServer = insertText(QStringLiteral("CONVERT(VARCHAR(8), GETDATE(), 112)"),
                                QStringLiteral("CONVERT(VARCHAR(8), GETDATE(), 108)"), scheduled,
                                QStringLiteral("UNICODE")),
        .oracle = insertText(QStringLiteral("SYSDATE"), QStringLiteral("TO_CHAR(SYSDATE, 'HH24:MI:SS')"), scheduled,
                             QStringLiteral("UNICODE")),
        .mySql = insertText(QStringLiteral("DATE_FORMAT(NOW(), '%Y%m%d')"), QStringLiteral("DATE_FORMAT(NOW(), '%T')"),
                            scheduled, QStringLiteral("`UNICODE`")),
    };
}

} // namespace

CManager::CManager(QObject *parent)
    : QObject(parent), m_util(std::make_unique<clsUtility>()), m_logFile(programFilePath(QStringLiteral("QOVAPostman.log")))
{
}

CManager::~CManager()
{
    // Commands before their connection.
    m_immediateInsert.reset();
    m_scheduledInsert.reset();
    m_processorList.reset();
    if (m_connection)
        m_connection->close();
}

void CManager::registerClass()
{
    ComRegistry::registerClass(QString::fromLatin1(ProgID), [] { return std::make_unique<CManager>(); });
}

SqlText CManager::immediateInsertText()
{
    return inserts(false);
}

SqlText CManager::scheduledInsertText()
{
    return inserts(true);
}

bool CManager::isNumericText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^ *[+-]?(\\d+(\\.\\d*)?|\\.\\d+) *$"));
    return number.match(text).hasMatch();
}

void CManager::progress(const QString &line) const
{
    m_util->WriteLog(m_logFile, Prefix + line, true, true);
}

void CManager::errorBlock(const ErrorRecord &error, const QString &text) const
{
    ErrorRecord masked = error;
    masked.description = maskSecrets(error.description);
    m_util->LogError(m_logFile, masked, text, false, true);
}

void CManager::reset()
{
    m_immediateInsert.reset();
    m_scheduledInsert.reset();
    m_processorList.reset();
    m_connection.reset();
    m_initialised = false;
    m_dummyMode = false;
    m_serviceAccounts.clear();
    m_senderTable.reset();
    m_systemUserId = 0;
    m_agentId = 0;
    m_accountId = 0;
}

qint32 CManager::failInit()
{
    // A failed Init never leaves a half-loaded object behind.
    reset();
    return 0;
}

qint32 CManager::Init(const QString &AgentType, const QString &LogFilePath, const QString &INFFilePath)
{
    try {
        m_initialised = false;
        if (!LogFilePath.isEmpty())
            m_logFile = LogFilePath;

        if (AgentType == QLatin1String("O")) {
            m_infFile = INFFilePath.isEmpty() ? programFilePath(QStringLiteral("QOVAPostman.inf")) : INFFilePath;
            if (!QFile::exists(m_infFile)) {
                progress(QStringLiteral("The INF file was not found."));
                return failInit();
            }
        }

        m_agentType = AgentType;
        progress(QStringLiteral("Starting initialization routine..."));

        // A connection lost since is opened again by the next posting.
        if (m_connection && (m_connection->isOpen() || m_connection->isLost())) {
            progress(QStringLiteral("Initialization already done."));
            m_initialised = true;
            return 1;
        }

        m_agentId = 0;
        m_systemUserId = 0;
        m_accountId = 0;
        const QString dbString = m_util->DBString();
        const QString dbType = m_util->DBType();
        if (!m_util->CheckDBConnection(dbString)) {
            progress(QStringLiteral("Could not connect to Notification Server database."));
            return failInit();
        }

        {
            DbConnection users;
            if (!users.open(dbString))
                throw databaseError(users.lastError());
            auto rows = users.query(QStringLiteral("SELECT * FROM SMS_USERS WHERE NAME = 'SYSTEM'"));
            if (!rows)
                throw databaseError(users.lastError());
            if (rows->isEmpty()) {
                progress(QStringLiteral("Could not read Notification Server User settings."));
                return failInit();
            }
            rows->moveFirst();
            m_systemUserId = rows->toInt(QStringLiteral("ID"));
        }

        m_connection = std::make_unique<ReconnectingConnection>([this](const QString &line) { progress(line); });
        if (!m_connection->open(dbString))
            throw databaseError(m_connection->lastError());
        auto prepare = [this](std::unique_ptr<DbCommand> &command, const QString &sql) {
            command = std::make_unique<DbCommand>(m_connection->connection());
            if (!command->prepare(sql))
                throw databaseError(command->lastError());
        };
        prepare(m_immediateInsert, immediateInsertText().forWord(dbType));
        prepare(m_processorList, QStringLiteral("SELECT * FROM SMS_SERVICE WHERE DISABLED = 0 AND DELETED = 0"));
        prepare(m_scheduledInsert, scheduledInsertText().forWord(dbType));

        progress(QStringLiteral("Called from - ") + commandLine());

        if (m_agentType == QLatin1String("I")) {
            if (PostmanHost::isThreadHosted()) {
                auto rows = m_processorList->executeQuery();
                if (!rows)
                    throw databaseError(m_processorList->lastError());
                for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
                    const QString id = rows->text(QStringLiteral("ID"));
                    m_serviceAccounts.insert(QStringLiteral("SV") + id,
                                             id + QLatin1Char(':') + rows->text(QStringLiteral("OUT_ACCOUNT_ID")));
                }
                progress(QStringLiteral("Data loaded successfully."));
            } else {
                progress(QStringLiteral("Not called from hosted framework. Dummy postings will be made."));
                m_dummyMode = true;
            }
            progress(QStringLiteral("Init completed successfully for Internal Agent."));
        }

        if (!LoadSenderAddressses())
            return failInit();
        m_initialised = true;
        return 1;
    } catch (const ErrorException &e) {
        errorBlock(e.record(), Prefix + QStringLiteral("Error while initializing. Sub: Init"));
    } catch (const std::exception &e) {
        errorBlock(ErrorRecord{DatabaseError, QString::fromLocal8Bit(e.what()), 0, QStringLiteral("QOVAPostman")},
                   Prefix + QStringLiteral("Error while initializing. Sub: Init"));
    } catch (...) {
        errorBlock(ErrorRecord{DatabaseError, QStringLiteral("Unknown error"), 0, QStringLiteral("QOVAPostman")},
                   Prefix + QStringLiteral("Error while initializing. Sub: Init"));
    }
    return failInit();
}

qint32 CManager::PostMessage(const QString &Recipient, const QString &Message, const QString &Source,
                             const QString &Custom_ID, qint32 Flash, qint32 Unicode, const QString &ScheduledDate,
                             const QString &ScheduledTime, qint32 AckReqd, qint32 Addr_Ton, qint32 Addr_Npi,
                             qint32 Priority, const QString &SenderAddress)
{
    auto reject = [this](const QString &line) {
        progress(line);
        return -1;
    };
    try {
        if (isBlank(Recipient))
            return reject(QStringLiteral("No recipient, cannot post message."));
        if (!isNumericText(Recipient))
            return reject(QStringLiteral("Recipient not numeric, cannot post message."));
        if (m_agentType == QLatin1String("O") && !Source.isEmpty())
            return reject(QStringLiteral("Source parameter not accepted for Outprocess type agents."));
        if (!m_initialised)
            return reject(QStringLiteral("Initialization not done, cannot post message."));

        if (m_dummyMode) {
            m_agentId = 0;
            m_accountId = 0;
        } else if (m_agentType == QLatin1String("I")) {
            if (m_serviceAccounts.isEmpty())
                return reject(QStringLiteral("No account defined for posting outgoing messages, cannot post message."));
            m_agentId = toWholeNumber(Source);
            const auto item = m_serviceAccounts.constFind(QStringLiteral("SV") + QString::number(m_agentId));
            if (item == m_serviceAccounts.constEnd()) {
                throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"),
                                     QStringLiteral("QOVAPostman"));
            }
            m_accountId = toWholeNumber(item->mid(item->indexOf(QLatin1Char(':')) + 1));
            if (m_accountId <= 0)
                return reject(QStringLiteral("Could not retrieve defined account for posting outgoing messages."));
        }

        const QString account = QString::number(m_accountId);
        QString sender;
        if (isBlank(SenderAddress)) {
            sender = GetSenderAddress(account);
        } else {
            const bool numeric = isNumericText(SenderAddress);
            if (numeric && SenderAddress.size() > 21)
                return reject(QStringLiteral("Numeric sender address cannot be more than 21 charaters."));
            if (!numeric && SenderAddress.size() > 11)
                return reject(QStringLiteral("Alpha-Numeric sender address cannot be more than 11 charaters."));
            sender = SenderAddress;
        }
        const qint32 ton = Addr_Ton == -1 ? toWholeNumber(GetDestTON(account)) : Addr_Ton;
        const qint32 npi = Addr_Npi == -1 ? toWholeNumber(DestNPI(account)) : Addr_Npi;

        const bool scheduled = !ScheduledDate.isEmpty();
        if (scheduled && (!validScheduledDate(ScheduledDate) || !validScheduledTime(ScheduledTime)))
            return reject(QStringLiteral("Scheduled date or time not valid, cannot post message."));
        QString text = Message;
        if (text.size() > MaxMessageLength) {
            progress(QStringLiteral("Message longer than 450 characters, cut to 450 characters."));
            text.truncate(MaxMessageLength);
        }

        QVariantList values{m_systemUserId, m_accountId, m_agentId, Recipient, text, Custom_ID, Flash, Unicode};
        if (scheduled)
            values << ScheduledDate << ScheduledTime;
        values << AckReqd << ton << Priority << sender << npi;
        DbCommand &insert = scheduled ? *m_scheduledInsert : *m_immediateInsert;
        // A connection the server dropped (a restart, a quiet night) is
        // opened again before the insert rather than failing it.
        if (!m_connection->ensureOpen(ProbeIdleSeconds))
            throw databaseError(m_connection->lastError());
        if (!insert.execute(values)) {
            const QString error = insert.lastError();
            m_connection->checkLost(error); // an insert in flight is not repeated
            throw databaseError(error);
        }
        return 1;
    } catch (const ErrorException &e) {
        errorBlock(e.record(), Prefix + QStringLiteral("Error while posting message. Sub: PostMessage"));
    } catch (...) {
        errorBlock(ErrorRecord{DatabaseError, QStringLiteral("Unknown error"), 0, QStringLiteral("QOVAPostman")},
                   Prefix + QStringLiteral("Error while posting message. Sub: PostMessage"));
    }
    return 0;
}

bool CManager::LoadSenderAddressses()
{
    try {
        auto rows = m_connection->connection().query(
            QStringLiteral("SELECT ID, SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI FROM SMS_ACCOUNT WHERE DELETED = 0"));
        if (!rows)
            throw databaseError(m_connection->connection().lastError());
        m_senderTable.reset();
        if (rows->isEmpty())
            return true;
        QList<Sender> table;
        table.reserve(rows->recordCount());
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            table.append(Sender{rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("SOURCE_ADDR")),
                                rows->text(QStringLiteral("DEST_ADDR_TON"), QStringLiteral("0")),
                                rows->text(QStringLiteral("DEST_ADDR_NPI"), QStringLiteral("0"))});
        }
        m_senderTable = std::move(table);
        return true;
    } catch (const ErrorException &e) {
        errorBlock(e.record(), Prefix + QStringLiteral("Error loading sender addresses. Sub: LoadSenderAddressses."));
    }
    return false;
}

QString CManager::lookup(const QString &id, QString Sender::*field, bool zeroWhenBlank, const QString &errorText) const
{
    if (!m_senderTable) {
        errorBlock(ErrorRecord{9, QStringLiteral("Subscript out of range"), 0, QStringLiteral("QOVAPostman")},
                   Prefix + errorText);
        return QString();
    }
    for (const Sender &row : *m_senderTable) {
        if (row.id == id) {
            const QString value = row.*field;
            return zeroWhenBlank && value.trimmed().isEmpty() ? QStringLiteral("0") : value;
        }
    }
    return zeroWhenBlank ? QStringLiteral("0") : QString();
}

QString CManager::GetSenderAddress(const QString &id) const
{
    return lookup(id, &Sender::sourceAddr, false, QStringLiteral("Error getting sender address. Sub: GetSenderAddress()"));
}

QString CManager::GetDestTON(const QString &id) const
{
    return lookup(id, &Sender::destTon, true, QStringLiteral("Error getting destination TON. Sub: GetDestTON()"));
}

QString CManager::DestNPI(const QString &id) const
{
    return lookup(id, &Sender::destNpi, true, QStringLiteral("Error getting destination NPI. Sub: DestNPI()"));
}
