#include "workers/common/CServiceBase.h"

#include "common/DBType.h"

#include <QDateTime>

CServiceBase::CServiceBase(QObject *parent)
    : QObject(parent)
{
    connect(&m_db, &WorkerDatabase::outageBegan, this, &CServiceBase::onOutageBegan);
    connect(&m_db, &WorkerDatabase::outageEnded, this, &CServiceBase::onOutageEnded);
    connect(&m_db, &WorkerDatabase::heldWriteFailed, this, &CServiceBase::onHeldWriteFailed);
    connect(&m_db, &WorkerDatabase::groupWriteFailed, this,
            [this](const WorkerDatabase::HeldWrite &write, const ErrorRecord &error) { groupWriteFailed(write, error); });
}

CServiceBase::~CServiceBase() = default;

qint16 CServiceBase::GetMessageRefNumber()
{
    ++m_refNumber;
    if (m_refNumber >= 256)
        m_refNumber = 1;
    return m_refNumber;
}

bool CServiceBase::checkDbType(const QString &word)
{
    if (DBType::dialectOf(word) != DBType::Dialect::Other)
        return true;
    LogServiceError(QStringLiteral("Unknown database type \"%1\": only SQL, ORACLE and MYSQL are served.").arg(word),
                    ErrorRecord{5, QStringLiteral("Invalid procedure call or argument"), 0, {}}, false);
    return false;
}

bool CServiceBase::SetAccountState(qint32 state)
{
    // held in order with the states during an outage
    const auto status = m_db.write(WorkerDatabase::UpdateAccountState, QVariantList{state, m_accountId});
    m_accountError = state == 2;
    if (status == WorkerDatabase::Status::Ok || status == WorkerDatabase::Status::Held)
        return true;
    if (status == WorkerDatabase::Status::Failed)
        m_log.writeErrorBlock(m_db.lastError(),
                              QStringLiteral("Error while writing the connection state %1.").arg(state));
    return false;
}

void CServiceBase::LogServiceError(const QString &text, const ErrorRecord &error, bool stop)
{
    m_log.writeErrorBlock(error, text);
    m_errorFlag = true;
    m_accountError = true;
    if (stop)
        stopFromError();
}

void CServiceBase::logMayBeStoredTwice(const CMessage &message)
{
    m_log.write(QStringLiteral("The database connection was lost while storing the message from %1 "
                               "(reference %2, part %3 of %4); it may be stored twice.")
                    .arg(message.Source_Number)
                    .arg(message.concat_msg_ref_num)
                    .arg(message.concat_segment_seqnum)
                    .arg(message.concat_total_segments));
}

QList<bool> CServiceBase::storeReceivedGroup(const QList<CMessage> &messages, const QString &insertError,
                                             const QString &updateError)
{
    if (!m_store)
        return QList<bool>(messages.size(), false);
    switch (m_store->storeGroup(messages)) {
    case ReceivedMessageStore::Outcome::Stored:
        return QList<bool>(messages.size(), true);
    case ReceivedMessageStore::Outcome::Unavailable:
        return QList<bool>(messages.size(), false);
    case ReceivedMessageStore::Outcome::Cut:
        for (const CMessage &message : messages)
            logMayBeStoredTwice(message);
        return QList<bool>(messages.size(), false);
    case ReceivedMessageStore::Outcome::Failed:
        break;
    }
    // Nothing of the group stays; alone, the one that fails is told as usual.
    QList<bool> stored;
    stored.reserve(messages.size());
    for (const CMessage &message : messages)
        stored.append(storeReceived(message, message.concat_segment_seqnum == 1 ? insertError : updateError));
    return stored;
}

bool CServiceBase::storeReceived(const CMessage &message, const QString &errorText)
{
    if (!m_store)
        return false;
    switch (m_store->store(message)) {
    case ReceivedMessageStore::Outcome::Stored:
        return true;
    case ReceivedMessageStore::Outcome::Unavailable:
        return false;
    case ReceivedMessageStore::Outcome::Cut:
        logMayBeStoredTwice(message);
        return false;
    case ReceivedMessageStore::Outcome::Failed:
        LogServiceError(errorText, m_store->lastError(), true);
        return false;
    }
    return false;
}

namespace {
QVariantList notificationValues(UserNotification::Kind kind, const QString &rowId, const QVariant &userId,
                                qint32 accountId, const QString &customId, const QVariant &agentId)
{
    return QVariantList{rowId.toInt(), UserNotification::Type, userId, accountId, UserNotification::From,
                        UserNotification::text(kind, rowId), customId, agentId};
}
} // namespace

WorkerDatabase::Status CServiceBase::writeNotification(UserNotification::Kind kind, const QString &rowId,
                                                       const QVariant &userId, qint32 accountId,
                                                       const QString &customId, const QVariant &agentId)
{
    return m_db.write(WorkerDatabase::InsertUserNotification,
                      notificationValues(kind, rowId, userId, accountId, customId, agentId));
}

WorkerDatabase::Status CServiceBase::groupNotification(UserNotification::Kind kind, const QString &rowId,
                                                       const QVariant &userId, qint32 accountId,
                                                       const QString &customId, const QVariant &agentId)
{
    return m_db.groupWrite(WorkerDatabase::InsertUserNotification,
                           notificationValues(kind, rowId, userId, accountId, customId, agentId));
}

void CServiceBase::groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error)
{
    Q_UNUSED(write);
    LogServiceError(QStringLiteral("Error while writing a group of message states."), error, true);
}

void CServiceBase::sweepParts(bool force)
{
    if (!m_store || m_db.inOutage())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!force && m_lastSweepMs >= 0 && now - m_lastSweepMs < 60000)
        return;
    m_lastSweepMs = now;
    QList<ReceivedMessageStore::AgedMessage> written;
    const auto outcome = m_store->sweepAgedParts(&written);
    for (const auto &m : std::as_const(written))
        m_log.write(QStringLiteral("Incomplete long message from %1 (reference %2, %3 of %4 parts) stored "
                                   "as received after the age limit.")
                        .arg(m.from)
                        .arg(m.reference)
                        .arg(m.partsPresent)
                        .arg(m.total));
    if (outcome == ReceivedMessageStore::Outcome::Failed)
        m_log.writeErrorBlock(m_store->lastError(), QStringLiteral("Error while ageing message parts."));
}

QString CServiceBase::heldWritesText() const
{
    QStringList lines;
    for (const auto &w : m_db.heldWrites()) {
        const QVariantList &v = w.values;
        if (w.command == WorkerDatabase::UpdatePoolStatus) {
            // SEND_DATE, SEND_TIME, MESSAGE_STATUS, [SMSC_ID,] ERROR_CODE, TRY_COUNT, ID, guard
            const bool smpp = v.size() == 8;
            lines << QStringLiteral("MESSAGE_ID : %1 TRY : %2 STATE : %3 SMSC_ID : %4")
                         .arg(v.value(smpp ? 6 : 5).toString(), v.value(smpp ? 5 : 4).toString(),
                              v.value(2).toString(), smpp ? v.value(3).toString() : QString());
        } else if (w.command == WorkerDatabase::InsertUserNotification) {
            lines << QStringLiteral("Notification : ") + v.value(5).toString();
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void CServiceBase::onOutageBegan(const ErrorRecord &error)
{
    m_log.writeErrorBlock(error, QStringLiteral("Database connection lost. Sending paused; the connection is "
                                                "reopened every %1 seconds.")
                                     .arg(WorkerDatabase::ReopenIntervalSeconds));
}

void CServiceBase::onOutageEnded()
{
    m_log.write(QStringLiteral("Database connection restored."));
    if (sessionUp())
        SetAccountState(1);
    databaseRestored();
}

void CServiceBase::onHeldWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error)
{
    Q_UNUSED(write);
    m_log.writeErrorBlock(error, QStringLiteral("Error while writing a held state after the database outage."));
}

DbResultSet CServiceBase::accountRow()
{
    auto rows = m_db.queryText(QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE ID = ?"), {m_accountId});
    if (!rows)
        throw ErrorException(m_db.lastError());
    return std::move(*rows);
}

qint16 CServiceBase::failStart(const ErrorRecord &error, const char *progId)
{
    m_lastError = error;
    m_lastError.description = m_db.maskText(m_lastError.description);
    if (m_lastError.source.isEmpty())
        m_lastError.source = QString::fromLatin1(progId);
    m_db.close();
    return 0;
}

bool CServiceBase::openAccount(const QString &dbType, const QString &dbConnection, qint32 accountId)
{
    m_lastError = ErrorRecord{};
    m_dbType = dbType;
    m_dbConnection = dbConnection;
    m_accountId = accountId;
    m_stopRequested = false;
    m_errorFlag = false;
    m_db.close();
    if (!m_db.open(dbConnection))
        throw ErrorException(m_db.lastError());
    if (!LoadAccount()) {
        m_db.close();
        return false;
    }
    m_log.setConnectionName(connectionName());
    if (!PrepareCommands())
        throw ErrorException(m_db.lastError());
    if (!checkDbType(dbType)) {
        SetAccountState(2);
        m_db.close();
        return false;
    }
    return true;
}

void CServiceBase::setAgentList(const QVariant &strAgentList)
{
    const QString agents = strAgentList.toString();
    m_agentList = agents.trimmed().isEmpty() ? QStringLiteral("0") : agents;
}

void CServiceBase::logStarted()
{
    if (m_agentList != QLatin1String("0"))
        m_log.write(connectionName() + QStringLiteral(" started with Agents ") + m_agentList);
    else
        m_log.write(connectionName() + QStringLiteral(" started without Agents "));
}

void CServiceBase::logUndecodable(const QString &sender, const QString &reason, const QString &pduHex) const
{
    logReceivedPdu(QStringLiteral("Undecodable message received."), sender, reason, pduHex);
}

void CServiceBase::logUnreadableTail(const QString &sender, const QString &reason, const QString &pduHex) const
{
    logReceivedPdu(QStringLiteral("Unreadable tail of a received PDU, handled with what was read."), sender, reason,
                   pduHex);
}

void CServiceBase::logReceivedPdu(const QString &what, const QString &sender, const QString &reason,
                                  const QString &pduHex) const
{
    QString line = what + QStringLiteral(" Connection ID : ") + QString::number(m_accountId);
    if (!sender.isEmpty())
        line += QStringLiteral(", Sender : ") + sender;
    m_log.write(line + QStringLiteral(", Reason : ") + reason + QStringLiteral(", PDU : ") + pduHex);
}
