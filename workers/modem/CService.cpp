#include "workers/modem/CService.h"

#include "common/CTimeout.h"
#include "common/LocalClock.h"
#include "common/ProgramFolder.h"
#include "modem/Phone.h"
#include "platform/com/Apartment.h"
#include "util/RotatingLog.h"
#include "workers/common/SendRules.h"

#include <QDateTime>
#include <QPointer>

namespace QOVAPDUThreadMGR {

namespace {

const QString PassError = QStringLiteral("Error while sending messages. Sub : SENDMESSAGESFROMDB");
const QString InsertError = QStringLiteral("Error while receiving messages. Sub : INSERTMESSAGE");
const QString UpdateError = QStringLiteral("Error while receiving messages. Sub : UpdateLongMessage()");
const QString SplitError = QStringLiteral("Error while splitting long message. Sub : SPLITMESSAGE()");

ErrorRecord nullError(const QString &column)
{
    return ErrorRecord{94, QStringLiteral("Invalid use of Null (%1)").arg(column), 0, QStringLiteral("QOVAPDUThreadMGR")};
}

const QString &today() { return LocalClock::now().date; }
const QString &timeOfDay() { return LocalClock::now().time; }

} // namespace

CService::CService(QObject *parent)
    : CServiceBase(parent), PhoneSession(std::make_unique<Phone>()), DBPollTimer(new CTimeout(this)),
      EnquireLinkTimer(new CTimeout(this))
{
    connect(PhoneSession.get(), &Phone::OnSessionEstablished, this, &CService::PhoneSession_OnSessionEstablished,
            Qt::DirectConnection);
    connect(PhoneSession.get(), &Phone::OnSessionClosed, this, &CService::PhoneSession_OnSessionClosed,
            Qt::DirectConnection);
    connect(PhoneSession.get(), &Phone::OnSessionError, this, &CService::PhoneSession_OnSessionError,
            Qt::DirectConnection);
    connect(PhoneSession.get(), &Phone::OnMessageReceived, this, &CService::PhoneSession_OnMessageReceived,
            Qt::DirectConnection);
    connect(PhoneSession.get(), &Phone::OnMessageUndecodable, this, &CService::logUndecodable, Qt::DirectConnection);
    connect(DBPollTimer, &CTimeout::Timeout, this, &CService::DBPollTimer_Timeout);
    connect(EnquireLinkTimer, &CTimeout::Timeout, this, &CService::EnquireLinkTimer_Timeout);
}

CService::~CService()
{
    stopTimers();
    PhoneSession->disconnect(this);
    PhoneSession->CloseSession(false);
}

void CService::serverLog(const QString &line) const
{
    RotatingLog(programFilePath(QStringLiteral("QOVA.log"))).write(line, true);
}

qint16 CService::StartPhone(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                            const QVariant &strAgentList)
{
    try {
        PhoneSession->setCallerID(m_callerId);
        if (!openAccount(mStrDBtype, mStrDBcon, accountid))
            return 0;
        m_store = std::make_unique<ReceivedMessageStore>(m_db, m_accountId, false);
        setAgentList(strAgentList);
        m_sendCount = m_recvCount = m_disconnectCount = 0;
        m_sessionUp = false;
        PhoneSession->setLogFileName(m_log.fileName());
        sweepParts(true);
        const QString portType = m_portName.trimmed().isEmpty() ? QStringLiteral("V") : QStringLiteral("F");
        const QString port = PhoneSession->CreateSession(portType, portType == QLatin1String("F") ? m_portName : QString(),
                                                          m_logging, false, m_imei, m_latency)
                                 .trimmed();
        if (port.isEmpty()) {
            SetAccountState(2);
            m_db.close();
            return 0;
        }
        m_comPort = port;
        m_portOpen = true;
        m_closeSeen = false;
        SetAccountState(1);
        logStarted();
        return 1;
    } catch (const ErrorException &e) {
        return failStart(e.record(), ProgID);
    }
}

bool CService::PrepareCommands()
{
    return m_db.prepareCommands(m_dbType, false, m_dataPollInterval);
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
    auto num16 = [&](const char *column) {
        const qint64 v = req(column).toLongLong();
        if (v < INT16_MIN || v > INT16_MAX)
            throw ErrorException(6, QStringLiteral("Overflow (%1)").arg(QString::fromLatin1(column)));
        return qint16(v);
    };
    m_name = req("NAME").toString();
    m_enquireLinkInterval = req("ENQUIRELINK_INTERVAL").toInt();
    m_dataPollInterval = req("DATAPOLL_INTERVAL").toInt();
    m_portName = r.text(QStringLiteral("PORTNAME"), QStringLiteral("")); // untrimmed
    m_comPort = m_portName.trimmed().isEmpty() ? QString() : m_portName;
    m_latency = num16("LATENCY");
    const QString bind = r.text(QStringLiteral("BIND_MODE")).toUpper();
    m_bindMode = bind == QLatin1String("TRANSMITTER") ? 1 : bind == QLatin1String("RECEIVER") ? 2
        : bind == QLatin1String("TRANSCEIVER")          ? 3
                                                        : 0;
    m_logging = req("LOGGING").toInt() != 0;
    m_imei = r.text(QStringLiteral("IMEI"), QStringLiteral(""));
    m_noOfTry = num16("NO_OF_TRY");
    return true;
}

qint16 CService::StopPhone()
{
    stopTimers();
    m_stopRequested = true;
    PhoneSession->CloseSession(false);
    if (m_portOpen && !m_closeSeen)
        SetAccountState(m_errorFlag ? 2 : 0);
    m_portOpen = false;
    if (m_db.inOutage() && !m_db.heldWrites().isEmpty())
        m_log.writeErrorBlock(m_db.lastError(),
                              QStringLiteral("Stopped during a database outage; these results were not written:\n")
                                  + heldWritesText());
    if (m_db.inOutage())
        m_db.close(); // a stopped worker writes nothing later
    return 1;
}

void CService::stopFromError()
{
    m_stopRequested = true;
    stopTimers();
    QMetaObject::invokeMethod(this, [this] { StopPhone(); }, Qt::QueuedConnection);
}

void CService::databaseRestored()
{
    if (m_sessionUp && !m_stopRequested)
        restartTimers();
}

void CService::stopTimers()
{
    DBPollTimer->StopTimer();
    EnquireLinkTimer->StopTimer();
}

void CService::restartTimers()
{
    DBPollTimer->setTimeOutValue(m_dataPollInterval);
    DBPollTimer->StartTimer();
    EnquireLinkTimer->setTimeOutValue(m_enquireLinkInterval);
    EnquireLinkTimer->StartTimer();
}

void CService::PhoneSession_OnSessionEstablished(bool Success, ESME, const QString &)
{
    m_errorFlag = false;
    m_sessionUp = Success;
    if (Success)
        restartTimers();
    else
        stopTimers();
}

void CService::PhoneSession_OnSessionError(ESME, const QString &)
{
    // a modem that stopped answering: the worker stays idle, reported as down
    m_sessionUp = false;
    stopTimers();
    SetAccountState(2);
}

void CService::PhoneSession_OnSessionClosed(bool, ESME, const QString &)
{
    m_sessionUp = false;
    m_closeSeen = true;
    stopTimers();
    ++m_disconnectCount;
    SetAccountState(m_stopRequested && !m_errorFlag ? 0 : 2);
}

void CService::PhoneSession_OnMessageReceived(const CMessagePtr &Message, bool &Stored)
{
    Stored = false;
    try {
        if (Message)
            Stored = storeReceived(*Message, Message->concat_segment_seqnum == 1 ? InsertError : UpdateError);
    } catch (...) {
        Stored = false;
    }
    ++m_recvCount;
}

QVariant CService::UpdateLongMessage(const CMessage &Message)
{
    storeReceived(Message, UpdateError);
    return QVariant();
}

void CService::DBPollTimer_Timeout()
{
    try {
        if (PhoneSession->Busy())
            return;
        sweepParts();
        if (m_bindMode == 1 || m_bindMode == 3)
            SENDMESSAGESFROMDB();
        // a modem holds received messages itself: read them only while they can be stored
        if ((m_bindMode == 2 || m_bindMode == 3) && m_sessionUp && !m_stopRequested && !m_db.inOutage())
            PhoneSession->ReceiveSMS();
    } catch (const ErrorException &e) {
        LogServiceError(PassError, e.record(), true);
    } catch (...) {
        LogServiceError(PassError, ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, {}}, true);
    }
}

void CService::EnquireLinkTimer_Timeout()
{
    if (m_sessionUp && !PhoneSession->Busy() && !PhoneSession->SendEnquireLink())
        PhoneSession_OnSessionError(ESME::ESME_RUNKNOWNERR, QStringLiteral("The modem did not answer."));
}

void CService::SENDMESSAGESFROMDB()
{
    if (m_inPass || m_dbConnection.isEmpty() || m_stopRequested || !m_sessionUp || !m_db.isOpen() || m_db.inOutage())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.date().toString(QStringLiteral("yyyyMMdd"));
    WorkerDatabase::Status status = WorkerDatabase::Status::Ok;
    std::optional<DbResultSet> rows = m_db.query(
        WorkerDatabase::SelectDueMessages,
        QVariantList{m_accountId, qint32(m_noOfTry), date, date, now.time().toString(QStringLiteral("HH:mm:ss"))},
        &status);
    if (!rows) {
        if (status == WorkerDatabase::Status::Failed)
            LogServiceError(PassError, m_db.lastError(), true);
        return;
    }
    if (rows->isEmpty())
        return;
    QPointer<CService> self(this);
    m_inPass = true;
    stopTimers();
    m_log.write(QStringLiteral("Initiating message sending : ") + timeOfDay());
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        if (m_stopRequested || !m_sessionUp || m_db.inOutage())
            break;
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
    m_log.write(QStringLiteral("Completed message sending : ") + timeOfDay());
    if (!m_stopRequested && m_sessionUp && !m_db.inOutage())
        restartTimers();
}

void CService::recordTry(const DbResultSet &row, bool accepted, qint32 errorCode, bool refusedNumber)
{
    const QString id = row.text(QStringLiteral("ID"));
    const qint32 tries = row.toInt(QStringLiteral("TRY_COUNT")) + 1;
    const auto s = m_db.write(WorkerDatabase::UpdatePoolStatus,
                              QVariantList{today(), timeOfDay(), accepted ? 3 : 2, errorCode, tries, id.toInt(), tries});
    if (s == WorkerDatabase::Status::Failed)
        throw ErrorException(m_db.lastError());
    if (accepted)
        ++m_sendCount;
    if (refusedNumber)
        return;
    if (const auto kind = UserNotification::modemKind(accepted, tries, m_noOfTry)) {
        if (writeNotification(*kind, id, row.toInt(QStringLiteral("USER_ID")), row.toInt(QStringLiteral("ACCOUNT_ID")),
                              row.text(QStringLiteral("CUSTOM_ID"), QStringLiteral("")),
                              row.toInt(QStringLiteral("AGENT_ID")))
            == WorkerDatabase::Status::Failed)
            throw ErrorException(m_db.lastError());
    }
}

bool CService::sendRow(const DbResultSet &row)
{
    const QString id = row.text(QStringLiteral("ID"));
    for (const char *column : {"MESSAGE_TEXT", "MESSAGE_TO", "USER_ID", "AGENT_ID", "TRY_COUNT"}) {
        const QString c = QString::fromLatin1(column);
        if (row.isNull(c)) {
            LogServiceError(PassError + QStringLiteral(" MESSAGE_ID : ") + id + QStringLiteral(" column ") + c
                                + QStringLiteral(" is Null."),
                            nullError(c), false);
            const qint32 guard = qMax<qint32>(m_noOfTry, row.toInt(QStringLiteral("TRY_COUNT")));
            m_db.write(WorkerDatabase::UpdatePoolStatus,
                       QVariantList{today(), timeOfDay(), 2, 0, qint32(m_noOfTry), id.toInt(), guard});
            if (!row.isNull(QStringLiteral("USER_ID")))
                writeNotification(UserNotification::Kind::Failure, id, row.toInt(QStringLiteral("USER_ID")),
                                  row.toInt(QStringLiteral("ACCOUNT_ID")),
                                  row.text(QStringLiteral("CUSTOM_ID"), QStringLiteral("")),
                                  row.isNull(QStringLiteral("AGENT_ID")) ? QVariant()
                                                                          : QVariant(row.toInt(QStringLiteral("AGENT_ID"))));
            return true;
        }
    }
    const QString text = row.text(QStringLiteral("MESSAGE_TEXT"));
    const DataCodingTypes coding =
        SendRules::dataCoding(row.toInt(QStringLiteral("FLASH")) == 1, row.toInt(QStringLiteral("UNICODE")) == 1);
    const std::optional<QString> number = SendRules::cleanNumber(row.text(QStringLiteral("MESSAGE_TO")));
    if (!number) {
        recordTry(row, false, qint32(ESME::ESME_RINVDSTADR), true);
        m_log.write(QStringLiteral("Mobile number not numeric. MESSAGE_ID : ") + id);
        return true;
    }
    QPointer<CService> self(this);
    Apartment::yield();
    if (!self || m_stopRequested || !m_sessionUp)
        return false;

    const SendRules::Split split = SendRules::split(text, coding, SendRules::ModemSeptetLimit);
    if (!split.ok) {
        LogServiceError(SplitError, ErrorRecord{5, split.error, 0, {}}, false);
        recordTry(row, false, 0, false);
        return true;
    }
    const qint32 tries = row.toInt(QStringLiteral("TRY_COUNT")) + 1;
    auto send = [&](const QString &part, qint16 ref, qint16 total, qint16 seq) {
        return PhoneSession->SendMessage(id, row.text(QStringLiteral("USER_ID")), tries,
                                         row.text(QStringLiteral("CUSTOM_ID"), QStringLiteral("")),
                                         row.text(QStringLiteral("AGENT_ID")), 0, m_latency, QString(), 0, 0, *number, 0,
                                         QString(), 0, Phone::DataCodingTypes(qint32(coding)), 0, part, ref, total, seq);
    };
    bool accepted = true;
    if (split.parts.size() == 1) {
        accepted = send(split.parts.first(), 0, 0, 0) == 1;
    } else {
        const qint16 ref = GetMessageRefNumber();
        const qint16 total = qint16(split.parts.size());
        for (qint16 i = 0; i < total && accepted; ++i) {
            // stop at the first part the modem refuses
            accepted = send(split.parts.at(i), ref, total, qint16(i + 1)) == 1;
            Apartment::yield();
            if (!self)
                return false;
        }
    }
    recordTry(row, accepted, 0, false);
    Apartment::yield();
    if (!self)
        return false;
    if (m_disconnectRequest) {
        m_disconnectRequest = false;
        return false;
    }
    return true;
}

QString CService::DetectPhone(const QString &strPortName, const QString &strIMEI, bool GetInfo, qint16 intLatency)
{
    PhoneSession->setCallerID(m_callerId);
    const QString serverLogPath = programFilePath(QStringLiteral("QOVA.log"));
    QString port;
    const bool started = m_portOpen; // never take the running connection's port
    if (strPortName.trimmed().isEmpty())
        serverLog(QStringLiteral("Checking for GSM Modem on infrared ports..."));
    else
        serverLog(QStringLiteral("Checking for GSM Modem on port ") + strPortName + QStringLiteral("..."));
    if (!started) {
        PhoneSession->setLogFileName(serverLogPath);
        if (strPortName.trimmed().isEmpty())
            port = PhoneSession->CreateSession(QStringLiteral("V"), QString(), true, true, strIMEI, intLatency).trimmed();
        else
            port = PhoneSession->CreateSession(QStringLiteral("F"), strPortName, true, true, strIMEI, intLatency).trimmed();
    }
    QString result;
    if (!port.isEmpty()) {
        result = port;
        if (GetInfo) {
            QStringList fields{port};
            for (Phone::PHONE_INFO info : {Phone::IMEI, Phone::Make, Phone::Model, Phone::SW_version,
                                           Phone::MemorySupport, Phone::MemoryStatus})
                fields << PhoneSession->GetInfo(info);
            result = fields.join(QLatin1Char(';'));
        }
        serverLog(QStringLiteral("GSM Modem detected at port ") + port);
    } else {
        serverLog(QStringLiteral("Could not detect GSM Modem."));
    }
    if (!started)
        PhoneSession->CloseSession(true);
    return result;
}

} // namespace QOVAPDUThreadMGR
