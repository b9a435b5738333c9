#include "workers/smpp/CService.h"

#include "common/CTimeout.h"
#include "common/DBType.h"
#include "common/LocalClock.h"
#include "common/SendWindow.h"
#include "platform/com/Apartment.h"
#include "smpp/session/CSession.h"
#include "workers/common/SendRules.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace QOVASMPP34ThreadMGR {

namespace {

const QString PassError = QStringLiteral("Error while sending messages. Sub : SENDMESSAGESFROMDB");
const QString InsertError = QStringLiteral("Error while receiving messages. Sub : INSERTMESSAGE");
const QString UpdateError = QStringLiteral("Error while updating messages. Sub:UpdateMessage()");
const QString SplitError = QStringLiteral("Error while splitting long message. Sub : SPLITMESSAGE()");

ErrorRecord nullError(const QString &column)
{
    return ErrorRecord{94, QStringLiteral("Invalid use of Null (%1)").arg(column), 0, QStringLiteral("QOVASMPP34ThreadMGR")};
}

const QString &today() { return LocalClock::now().date; }
const QString &timeOfDay() { return LocalClock::now().time; }
QString nonNull(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

CService::CService(QObject *parent)
    : CServiceBase(parent), MySession(std::make_unique<CSession>()), DBPollTimer(new CTimeout(this)),
      EnquireLinkTimer(new CTimeout(this)), AutoReconnectTimer(new CTimeout(this)),
      ReceiveGroupTimer(new QTimer(this))
{
    ReceiveGroupTimer->setSingleShot(true);
    ReceiveGroupTimer->setInterval(ReceiveGroupMs);
    connect(ReceiveGroupTimer, &QTimer::timeout, this, &CService::storeReceiveGroup);
    connect(MySession.get(), &CSession::OnSessionEstablished, this, &CService::MySession_OnSessionEstablished,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnSessionClosed, this, &CService::MySession_OnSessionClosed,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnSessionError, this, &CService::MySession_OnSessionError,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnMessageReceived, this, &CService::MySession_OnMessageReceived,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnMessageStateChanged, this, &CService::MySession_OnMessageStateChanged,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnMessageUndecodable, this, &CService::logUndecodable, Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnReceiptWaitEnded, this, &CService::MySession_OnReceiptWaitEnded,
            Qt::DirectConnection);
    connect(MySession.get(), &CSession::OnPduTailUnreadable, this, &CService::logUnreadableTail, Qt::DirectConnection);
    connect(DBPollTimer, &CTimeout::Timeout, this, &CService::DBPollTimer_Timeout);
    connect(EnquireLinkTimer, &CTimeout::Timeout, this, &CService::EnquireLinkTimer_Timeout);
    connect(AutoReconnectTimer, &CTimeout::Timeout, this, &CService::AutoReconnectTimer_Timeout);
}

CService::~CService()
{
    DBPollTimer->StopTimer();
    EnquireLinkTimer->StopTimer();
    AutoReconnectTimer->StopTimer();
    m_running = false;
    m_stopRequested = true;
    // Release closes the session; its events no longer reach this object.
    MySession->disconnect(this);
    try {
        MySession->CloseSession();
    } catch (...) {
    }
}

qint16 CService::StartSMPP(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                           const QVariant &strAgentList)
{
    try {
        MySession->setCallerID(m_callerId);
        if (!openAccount(mStrDBtype, mStrDBcon, accountid))
            return 0;
        if (m_set.messageLength <= SendRules::SeptetPartReserve || m_set.messageLength > 255)
            m_log.write(QStringLiteral("MESSAGE_LENGTH %1 is not a usable message length; long messages will fail.")
                            .arg(m_set.messageLength));
        m_store = std::make_unique<ReceivedMessageStore>(m_db, m_accountId, true);
        AutoReconnectTimer->StopTimer();
        m_running = false;
        setAgentList(strAgentList);
        m_sendCount = m_recvCount = m_disconnectCount = 0;
        sweepParts(true);
        if (ConnectSession() == 1)
            return 1;
        m_db.close();
        return 0;
    } catch (const ErrorException &e) {
        return failStart(e.record(), ProgID);
    }
}

bool CService::LoadAccount()
{
    const DbResultSet r = accountRow();
    if (r.isEmpty())
        return false;
    auto req = [&](const char *column) {
        const QString c = QString::fromLatin1(column);
        if (r.isNull(c))
            throw ErrorException(nullError(c));
        return r.value(c);
    };
    auto opt = [&](const char *column) { return r.text(QString::fromLatin1(column), QStringLiteral("")); };
    auto num = [&](const char *column) {
        bool ok = false;
        const qint64 v = req(column).toLongLong(&ok);
        if (!ok || v < INT32_MIN || v > INT32_MAX)
            throw ErrorException(6, QStringLiteral("Overflow (%1)").arg(QString::fromLatin1(column)));
        return qint32(v);
    };
    auto num16 = [&](const char *column) {
        const qint32 v = num(column);
        if (v < INT16_MIN || v > INT16_MAX)
            throw ErrorException(6, QStringLiteral("Overflow (%1)").arg(QString::fromLatin1(column)));
        return qint16(v);
    };
    Settings s;
    s.name = req("NAME").toString();
    s.smscIp = req("SMSC_IP").toString();
    s.smscPort = req("SMSC_PORT").toString();
    const QString bind = req("BIND_MODE").toString().toUpper();
    s.bindMode = bind == QLatin1String("RECEIVER") ? 1 : bind == QLatin1String("TRANSCEIVER") ? 2 : 0;
    s.systemId = opt("SYSTEM_ID");
    s.password = opt("PASSWORD");
    s.systemType = opt("SYSTEM_TYPE");
    s.interfaceVersion = req("INTERFACE_VERSION").toString() == QLatin1String("3.3") ? 0x33 : 0x34;
    s.addrTon = num("ADDR_TON");
    s.addrNpi = num("ADDR_NPI");
    s.addressRange = opt("ADDRESS_RANGE");
    s.sourceAddr = opt("SOURCE_ADDR");
    s.bindTimeout = num16("BIND_TIMEOUT");
    s.messageLength = num("MESSAGE_LENGTH");
    s.dataPollInterval = num("DATAPOLL_INTERVAL");
    s.enquireLinkInterval = num("ENQUIRELINK_INTERVAL");
    s.logging = num("LOGGING") != 0;
    s.retryCount = num("RETRY_COUNT");
    s.retryInterval = num("RETRY_INTERVAL");
    s.maxMessages = num("MAX_MESSAGES");
    s.usePayloadTlv = num("USE_PAYLOAD_TLV");
    s.noOfTry = num16("NO_OF_TRY");
    s.batchSize = s.maxMessages > 0 ? qint32(std::clamp<qint64>(qint64(s.maxMessages) * s.dataPollInterval, 0, INT32_MAX))
                                    : UnthrottledBatch;
    m_set = s;
    return true;
}

bool CService::PrepareCommands()
{
    return m_db.prepareCommands(m_dbType, true, m_set.batchSize);
}

qint16 CService::ConnectSession()
{
    AutoReconnectTimer->StopTimer();
    m_log.setConnectionName(m_set.name);
    MySession->setLogFileName(m_log.fileName());
    MySession->setConnectionTimeout(m_set.bindTimeout);
    m_sessionUp = false;
    m_closeSeen = false;
    MySession->CreateSession(m_set.smscIp, m_set.smscPort, m_set.systemId, m_set.password, m_set.systemType,
                             BindModes(m_set.bindMode), InterfaceVersions(m_set.interfaceVersion),
                             NumberTons::tonUNKNOWN, NumericPlanIndicators::npiUnknown, m_set.addressRange,
                             m_set.logging);
    if (!m_sessionUp) {
        SetAccountState(2);
        return 0;
    }
    SetAccountState(1);
    m_reconnectCount = 0;
    logStarted();
    return 1;
}

qint16 CService::StopSMPP()
{
    AutoReconnectTimer->StopTimer();
    m_running = false;
    m_stopRequested = true;
    stopPollAndLink();
    storeReceiveGroup();
    m_closeSeen = false;
    MySession->CloseSession();
    m_db.flushGroup(); // the states of the last events, before the connection's own
    if (!m_closeSeen && m_db.isPrepared())
        SetAccountState(m_errorFlag ? 2 : 0); // no close event without a connection
    if (m_db.inOutage() && !m_db.heldWrites().isEmpty())
        m_log.writeErrorBlock(m_db.lastError(),
                              QStringLiteral("Stopped during a database outage; these states were not written:\n")
                                  + heldWritesText());
    if (m_db.inOutage())
        m_db.close(); // a stopped worker writes nothing later
    return 1;
}

void CService::stopFromError()
{
    // Not inside the session's own notification: the deliver_sm or the
    // response being handled is answered first.
    QMetaObject::invokeMethod(this, [this] { StopSMPP(); }, Qt::QueuedConnection);
    m_stopRequested = true;
    m_running = false;
    stopPollAndLink();
}

void CService::databaseRestored()
{
    if (m_sessionUp && !m_stopRequested)
        restartTimers();
}

void CService::stopPollAndLink()
{
    DBPollTimer->StopTimer();
    EnquireLinkTimer->StopTimer();
}

void CService::restartTimers()
{
    DBPollTimer->setTimeOutValue(m_set.dataPollInterval);
    DBPollTimer->StartTimer();
    EnquireLinkTimer->setTimeOutValue(m_set.enquireLinkInterval);
    EnquireLinkTimer->StartTimer();
}

void CService::MySession_OnSessionEstablished(bool Success, ESME, const QString &)
{
    m_errorFlag = false;
    if (Success) {
        m_sessionUp = true;
        m_stopRequested = false;
        EnquireLinkTimer->setTimeOutValue(m_set.enquireLinkInterval);
        EnquireLinkTimer->StartTimer();
        DBPollTimer->setTimeOutValue(m_set.dataPollInterval);
        DBPollTimer->StartTimer();
        m_running = true;
    } else {
        m_sessionUp = false;
        stopPollAndLink();
    }
}

void CService::MySession_OnSessionError(ESME, const QString &)
{
    stopPollAndLink();
}

void CService::MySession_OnSessionClosed()
{
    m_closeSeen = true;
    m_sessionUp = false;
    stopPollAndLink();
    // Their answers cannot be sent any more: the SMSC delivers them again.
    ReceiveGroupTimer->stop();
    m_received.clear();
    m_receivedAnswers.clear();
    // responses of this connection cannot come any more
    m_outstanding.clear();
    if (m_running) {
        if (m_set.retryCount > 0) {
            AutoReconnectTimer->setTimeOutValue(m_set.retryInterval);
            AutoReconnectTimer->StartTimer();
        }
        ++m_disconnectCount;
        SetAccountState(2);
    } else {
        SetAccountState(m_errorFlag ? 2 : 0);
    }
}

void CService::MySession_OnMessageReceived(const CMessagePtr &Message, bool &stored)
{
    stored = false;
    try {
        if (Message && m_store && !m_db.inOutage()) {
            m_received.append(*Message);
            m_receivedAnswers.append(MySession->holdAnswer());
            if (m_received.size() >= ReceiveGroupMessages)
                storeReceiveGroup();
            else if (!ReceiveGroupTimer->isActive())
                ReceiveGroupTimer->start();
        } else if (Message) {
            storeReceiveGroup(); // answers stay in arrival order
            stored = storeReceived(*Message, Message->concat_segment_seqnum == 1 ? InsertError : UpdateError);
        }
    } catch (...) {
        stored = false;
    }
    ++m_recvCount;
}

void CService::storeReceiveGroup()
{
    ReceiveGroupTimer->stop();
    if (m_received.isEmpty())
        return;
    const QList<CMessage> messages = std::exchange(m_received, {});
    const QList<CSession::HeldAnswer> answers = std::exchange(m_receivedAnswers, {});
    QList<bool> stored;
    try {
        stored = storeReceivedGroup(messages, InsertError, UpdateError);
    } catch (...) {
        stored = QList<bool>(messages.size(), false);
    }
    MySession->answerHeld(answers, stored);
}

void CService::MySession_OnMessageStateChanged(const CMessagePtr &Message)
{
    if (!Message)
        return;
    try {
        const QString id = Message->KavriMessageID;
        if (m_inPass)
            m_changedSinceSelect.insert(id);
        if (Message->State == MessageStates::SendPending) {
            ++m_outstanding[id];
        } else if (Message->State == MessageStates::Sent || Message->State == MessageStates::SendFailed) {
            auto it = m_outstanding.find(id);
            if (it != m_outstanding.end() && --*it <= 0)
                m_outstanding.erase(it);
        }
        UPDATEMESSAGESTATE(*Message);
    } catch (const ErrorException &e) {
        LogServiceError(QStringLiteral("Error while updating message state for MESSAGE_ID : ") + Message->KavriMessageID
                            + QStringLiteral(". Sub : UPDATEMESSAGESTATE"),
                        e.record(), true);
    }
}

void CService::UPDATEMESSAGESTATE(const CMessage &Message)
{
    const qint32 state = Message.State;
    if (state < 1 || state > 10) {
        m_log.write(QStringLiteral("State %1 of MESSAGE_ID : %2 not recorded.").arg(state).arg(Message.KavriMessageID));
        return;
    }
    PartStateTracker::Event event;
    event.rowId = Message.KavriMessageID;
    event.tries = Message.KavriTries;
    event.partCount = Message.concat_msg_ref_num > 0 ? qMax(1, Message.concat_total_segments) : 1;
    event.partNumber = Message.concat_msg_ref_num > 0 ? qMax(1, Message.concat_segment_seqnum) : 1;
    event.state = state;
    event.errorCode = Message.Error_Code;
    event.smscId = Message.SMSCAssignedID;
    event.receiptAsked = Message.Registered == RegisteredDelivery::AckRequired;
    if (const std::optional<PartStateTracker::Aggregate> now = m_parts.apply(event)) {
        // Grouped: written with the other events of the group in one
        // transaction, in event order; a failure is told by
        // groupWriteFailed(). The submission state may wait for the
        // response's, one group at most.
        m_db.groupWrite(WorkerDatabase::UpdatePoolStatus,
                        QVariantList{today(), timeOfDay(), now->state, nonNull(now->smscId), now->errorCode,
                                     now->tries, Message.KavriMessageID.toInt(), now->tries},
                        now->state == MessageStates::SendPending);
        if (const auto kind = UserNotification::smppKind(now->state, now->tries, m_set.noOfTry))
            groupNotification(*kind, Message.KavriMessageID, Message.KavriUserID.toInt(), m_accountId,
                              nonNull(Message.KavriCustomID), Message.KavriAgentID.toInt());
    }
    // A failed row is held too while a part's response or receipt may still
    // come: one for a row no longer held would count its other parts as sent.
    if (!m_parts.awaitsEvents(Message.KavriMessageID))
        m_parts.forget(Message.KavriMessageID);
}

void CService::MySession_OnReceiptWaitEnded(const CMessagePtr &Message)
{
    // A receipt that still comes is matched no more; the row stays as it is.
    if (Message)
        m_parts.forget(Message->KavriMessageID);
}

void CService::groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error)
{
    // SMPP status update: ..., ID, guard; notification: MESSAGE_ID first
    const bool status = write.command == WorkerDatabase::UpdatePoolStatus;
    const QString id = write.values.value(status ? 6 : 0).toString();
    if (status)
        m_parts.forget(id);
    LogServiceError(QStringLiteral("Error while updating message state for MESSAGE_ID : ") + id
                        + QStringLiteral(". Sub : UPDATEMESSAGESTATE"),
                    error, true);
}

void CService::waitForWindow()
{
    // Responses are read meanwhile; each one raises OnMessageStateChanged.
    // A stop or a lost session ends the wait (the pass then ends too).
    if (MySession->PendingSubmits() < SendWindow || !passMayGoOn())
        return;
    QEventLoop loop;
    const auto changed = connect(MySession.get(), &CSession::OnMessageStateChanged, &loop, [&] {
        if (MySession->PendingSubmits() < SendWindow)
            loop.quit();
    });
    const auto closed = connect(MySession.get(), &CSession::OnSessionClosed, &loop, &QEventLoop::quit);
    QTimer check; // a stop queued while waiting is seen at the next tick at the latest
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (MySession->PendingSubmits() < SendWindow || !passMayGoOn())
            loop.quit();
    });
    check.start(200);
    while (MySession->PendingSubmits() >= SendWindow && passMayGoOn())
        loop.exec();
    disconnect(changed);
    disconnect(closed);
}

void CService::DBPollTimer_Timeout()
{
    try {
        SENDMESSAGESFROMDB();
    } catch (const ErrorException &e) {
        LogServiceError(PassError, e.record(), true);
    } catch (...) {
        LogServiceError(PassError, ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, {}}, true);
    }
}

void CService::EnquireLinkTimer_Timeout()
{
    if (m_sessionUp)
        MySession->SendEnquireLink();
}

void CService::AutoReconnectTimer_Timeout()
{
    if (m_reconnectCount >= m_set.retryCount) {
        AutoReconnectTimer->StopTimer();
        return;
    }
    ++m_reconnectCount;
    ConnectSession();
}

void CService::SENDMESSAGESFROMDB()
{
    if (m_inPass || m_dbConnection.isEmpty() || m_stopRequested || !m_db.isOpen() || m_db.inOutage())
        return;
    // The select reads committed states only: what the last events wrote
    // must be committed first, or a row just sent would read as due.
    if (m_db.flushGroup() == WorkerDatabase::Status::Lost || m_db.inOutage())
        return;
    sweepParts();
    // Rows whose events stopped, a receipt that never came among them: held
    // no longer than the session waits for a receipt.
    m_parts.forgetOlderThan(CSession::receiptWaitMs());
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.date().toString(QStringLiteral("yyyyMMdd"));
    WorkerDatabase::Status status = WorkerDatabase::Status::Ok;
    m_changedSinceSelect.clear();
    m_inPass = true; // from the select on: events mark their rows stale
    std::optional<DbResultSet> rows = m_db.query(
        WorkerDatabase::SelectDueMessages,
        QVariantList{m_accountId, qint32(m_set.noOfTry), date, date, now.time().toString(QStringLiteral("HH:mm:ss"))},
        &status);
    if (!rows || rows->isEmpty()) {
        m_inPass = false;
        if (!rows && status == WorkerDatabase::Status::Failed)
            LogServiceError(PassError, m_db.lastError(), true);
        return; // none due, or an outage: the pass waits for the database
    }

    QPointer<CService> self(this);
    stopPollAndLink();
    m_log.write(QStringLiteral("Initiating message sending : ") + timeOfDay());
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        if (!passMayGoOn() || m_db.inOutage())
            break;
        const QString id = rows->text(QStringLiteral("ID"));
        if (m_outstanding.contains(id) || m_changedSinceSelect.contains(id))
            continue; // its response is still to come, or it changed since the select
        bool goOn = true;
        try {
            goOn = sendRow(*rows);
        } catch (const ErrorException &e) {
            LogServiceError(PassError, e.record(), false);
        }
        if (!self)
            return;
        if (!goOn)
            break;
    }
    m_inPass = false;
    m_changedSinceSelect.clear();
    m_log.write(QStringLiteral("Completed message sending : ") + timeOfDay());
    if (passMayGoOn() && !m_db.inOutage()) {
        restartTimers();
        if (m_set.maxMessages == 0 && rows->recordCount() >= m_set.batchSize)
            QTimer::singleShot(0, this, &CService::DBPollTimer_Timeout); // drain at once
    }
}

void CService::failPoisonRow(const DbResultSet &row, const QString &column)
{
    const QString id = row.text(QStringLiteral("ID"));
    LogServiceError(PassError + QStringLiteral(" MESSAGE_ID : ") + id + QStringLiteral(" column ") + column
                        + QStringLiteral(" is Null."),
                    nullError(column), false);
    const qint32 tries = qMax<qint32>(m_set.noOfTry, row.toInt(QStringLiteral("TRY_COUNT")));
    m_db.write(WorkerDatabase::UpdatePoolStatus,
               QVariantList{today(), timeOfDay(), 2, QStringLiteral(""), 0, qint32(m_set.noOfTry), id.toInt(), tries});
    if (!row.isNull(QStringLiteral("USER_ID")))
        writeNotification(UserNotification::Kind::Failure, id, row.toInt(QStringLiteral("USER_ID")), m_accountId,
                          row.text(QStringLiteral("CUSTOM_ID"), QStringLiteral("")),
                          row.isNull(QStringLiteral("AGENT_ID")) ? QVariant() : QVariant(row.toInt(QStringLiteral("AGENT_ID"))));
}

bool CService::sendRow(const DbResultSet &row)
{
    for (const char *column : {"MESSAGE_TEXT", "MESSAGE_TO", "USER_ID", "AGENT_ID", "TRY_COUNT", "ADDR_TON", "ADDR_NPI"}) {
        if (row.isNull(QString::fromLatin1(column))) {
            failPoisonRow(row, QString::fromLatin1(column));
            return true;
        }
    }
    const QString id = row.text(QStringLiteral("ID"));
    const QString text = row.text(QStringLiteral("MESSAGE_TEXT"));
    const qint32 tries = row.toInt(QStringLiteral("TRY_COUNT")) + 1;
    const QString userId = row.text(QStringLiteral("USER_ID"));
    const QString customId = row.text(QStringLiteral("CUSTOM_ID"), QStringLiteral(""));
    const QString agentId = row.text(QStringLiteral("AGENT_ID"));
    const DataCodingTypes coding =
        SendRules::dataCoding(row.toInt(QStringLiteral("FLASH")) == 1, row.toInt(QStringLiteral("UNICODE")) == 1);

    // the row failed without a send: its state event as the session would raise it
    auto failedRow = [&](qint32 errorCode) {
        CMessage failed;
        failed.KavriMessageID = id;
        failed.KavriTries = tries;
        failed.KavriUserID = userId;
        failed.KavriAgentID = agentId;
        failed.KavriCustomID = customId;
        failed.State = MessageStates::SendFailed;
        failed.Error_Code = errorCode;
        return failed;
    };
    const std::optional<QString> number = SendRules::cleanNumber(row.text(QStringLiteral("MESSAGE_TO")));
    if (!number) {
        CMessage refused = failedRow(qint32(ESME::ESME_RINVDSTADR));
        refused.Dest_Number = row.text(QStringLiteral("MESSAGE_TO"));
        refused.ShortMessage = text;
        refused.FinalStateDate = QDate::currentDate();
        refused.FinalStateTime = timeOfDay();
        UPDATEMESSAGESTATE(refused);
        m_log.write(QStringLiteral("Mobile number not numeric. MESSAGE_ID : ") + id);
        return true;
    }
    const NumberTons destTon = NumberTons(row.toInt(QStringLiteral("ADDR_TON")));
    const NumericPlanIndicators destNpi = NumericPlanIndicators(row.toInt(QStringLiteral("ADDR_NPI")));
    const RegisteredDelivery registered = row.toInt(QStringLiteral("ACKREQD")) == 1 ? RegisteredDelivery::AckRequired
                                                                                    : RegisteredDelivery::AckNotRequired;
    const QString sender = row.isNull(QStringLiteral("SENDER_ADDRESS")) ? m_set.sourceAddr
                                                                        : row.text(QStringLiteral("SENDER_ADDRESS"));

    QPointer<CService> self(this);
    Apartment::yield();
    if (!self || !passMayGoOn())
        return false;

    const SendRules::Split split = SendRules::split(text, coding, m_set.messageLength);
    if (!split.ok) {
        LogServiceError(SplitError, ErrorRecord{5, split.error, 0, {}}, false);
        UPDATEMESSAGESTATE(failedRow(0));
        return true;
    }

    auto send = [&](const QString &part, qint16 ref, qint16 total, qint16 seq, qint32 useTlv) {
        const int32_t t = tries;
        const NumberTons srcTon = NumberTons(m_set.addrTon);
        const NumericPlanIndicators srcNpi = NumericPlanIndicators(m_set.addrNpi);
        const Priority prio = Priority::Level0;
        const int16_t canned = 0;
        // as text: the session encodes UCS-2 (8 and 24) as UTF-16BE, 7-bit text by its table
        const CPDUSubmitSM::MessageText message(part);
        const qint16 result = MySession->SendMessage(id, userId, t, customId, agentId, srcTon, srcNpi, sender,
                                                     destTon, destNpi, *number, prio, QString(), registered, coding,
                                                     canned, message, useTlv, ref, total, seq);
        if (result == 1)
            waitForWindow();
        return result;
    };

    QElapsedTimer sent;
    bool handed = true; // every part went to the socket
    if (split.parts.size() == 1) {
        handed = send(split.parts.first(), 0, 0, 0, m_set.usePayloadTlv) == 1;
    } else {
        const qint16 ref = GetMessageRefNumber();
        const qint16 total = qint16(split.parts.size());
        for (qint16 i = 0; i < total; ++i) {
            handed = send(split.parts.at(i), ref, total, qint16(i + 1), 0) == 1 && handed;
            Apartment::yield();
            if (!self || !passMayGoOn())
                return false;
        }
    }
    sent.start();
    if (handed)
        ++m_sendCount;
    if (m_set.maxMessages > 0)
        throttle(sent);
    if (!self)
        return false;
    return m_sessionUp;
}

void CService::throttle(const QElapsedTimer &sent)
{
    // The real quotient on the monotonic clock. Whole milliseconds wait in an
    // event loop; what is left of the gap is slept after the pending events,
    // as a timer would stretch it to a millisecond: above 1,000 a second
    // that capped the rate near 700.
    const qint64 gapNs = qint64(1e9 / m_set.maxMessages);
    for (qint64 left = gapNs - sent.nsecsElapsed(); left >= 0; left = gapNs - sent.nsecsElapsed()) {
        if (left >= 1'000'000) {
            QEventLoop loop;
            QTimer::singleShot(std::chrono::milliseconds(left / 1'000'000), Qt::PreciseTimer, &loop,
                               &QEventLoop::quit);
            loop.exec();
        } else {
            Apartment::yield();
            const qint64 rest = gapNs - sent.nsecsElapsed();
            if (rest >= 0)
                std::this_thread::sleep_for(std::chrono::nanoseconds(rest + 1));
        }
    }
}

} // namespace QOVASMPP34ThreadMGR
