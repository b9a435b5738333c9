#include "smpp/session/CSession.h"

#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "common/ErrorRecord.h"
#include "common/LocalClock.h"
#include "common/Windows1252.h"
#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "smpp/pdu/CHelper.h"
#include "smpp/pdu/CPDUBindGeneric.h"
#include "smpp/pdu/CPDUBindRespGeneric.h"
#include "smpp/pdu/CPDUDeliverSM.h"
#include "smpp/pdu/CPDUDeliverSMResp.h"
#include "smpp/pdu/CPDUHeader.h"
#include "smpp/pdu/CPDUSubmitSMResp.h"
#include "smpp/pdu/ReceiptParser.h"
#include "smpp/pdu/ReceivedText.h"
#include "smpp/pdu/Trap.h"
#include "smpp/session/SessionLog.h"
#include "smpp/socket/CSocket.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const ComRegistry::Registration registration(CSession::ProgId, [] {
    return std::unique_ptr<QObject>(std::make_unique<CSession>());
});

std::atomic<qint64> receiptWait{CSession::DefaultReceiptWaitMs};

const QString RefusedCaller =
    QStringLiteral("Invalid CallerID. Please set CallerID before calling any method.");

void dropSocket(CSocket *socket)
{
    if (socket)
        socket->deleteLater(); // may be inside one of its own notifications
}

// Runs fn; a failure writes "Error occured. Sub: <sub>()" and is dropped.
template <typename Fn>
void trapped(const char *sub, Fn &&fn)
{
    const QString name = QString::fromLatin1(sub);
    try {
        fn();
    } catch (const SmppTrap::AlreadyReported &) {
    } catch (const ErrorException &e) {
        SmppTrap::report(name, e.record());
    } catch (const std::exception &e) {
        SmppTrap::report(name, ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, {}});
    } catch (...) {
        SmppTrap::report(name, ErrorRecord{5, QStringLiteral("Invalid procedure call or argument"), 0, {}});
    }
}

uint32_t bigEndian32(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

QString headerText(CPDUHeader &header, PDU_NAME id, int32_t status, int32_t sequence, int32_t bodyOctets = 0)
{
    header.CreateMessage(0, id, static_cast<ESME>(status), sequence);
    QString text = header.toString();
    if (text.isEmpty())
        return text; // the header wrote why
    const int32_t length = int32_t(text.size() / 2) + bodyOctets;
    if (length > 32767)
        SmppTrap::fail(6, QStringLiteral("Overflow"));
    header.setCommand_length(int16_t(length));
    // Only command_length changes: its eight digits are written in place.
    QString digits;
    CHelper::appendHex32(digits, uint16_t(length));
    text.replace(0, 8, digits);
    return text;
}

QString errText(int32_t code)
{
    return CHelper::GetErrMessage(code);
}

QString bindRespName(uint32_t id)
{
    switch (id) {
    case 0x80000001u: return QStringLiteral("BIND_RECEIVER_RESP");
    case 0x80000002u: return QStringLiteral("BIND_TRANSMITTER_RESP");
    default: return QStringLiteral("BIND_TRANSCEIVER_RESP");
    }
}

QString stateWord(MessageStates state)
{
    switch (int(state)) {
    case 4: return QStringLiteral("MESSAGE DELIVERED");
    case 5: return QStringLiteral("MESSAGE EXPIRED");
    case 6: return QStringLiteral("MESSAGE DELETED");
    case 7: return QStringLiteral("MESSAGE UNDELIVERABLE");
    case 8: return QStringLiteral("MESSAGE ACCEPTED");
    case 9: return QStringLiteral("MESSAGE STATE UNKNOWN");
    case 10: return QStringLiteral("MESSAGE REJECTED");
    default: return QString();
    }
}

// every submit and response stamps them
QDate today() { return LocalClock::now().day; }
QString hhmm() { return LocalClock::now().hhmm; }
QString hh_mm() { return LocalClock::now().hh_mm; }

} // namespace

CSession::CSession(QObject *parent)
    : QObject(parent), m_socket(nullptr, &dropSocket)
{
    SessionLog::connectErrorSink();
    m_clock.start();
}

CSession::~CSession()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->DestroySocket();
    }
}

void CSession::setReceiptWaitMs(qint64 ms) { receiptWait = ms; }
qint64 CSession::receiptWaitMs() { return receiptWait; }

void CSession::setConnectionTimeout(int16_t seconds)
{
    m_connectionTimeout = seconds >= 1000 ? int16_t(15) : seconds;
}

QString CSession::LogFileName() const { return SessionLog::path(); }
void CSession::setLogFileName(const QString &path) { SessionLog::setPath(path); }

bool CSession::isBound() const
{
    return m_state == SMSCSessionStates::SessionBOUND_TX || m_state == SMSCSessionStates::SessionBOUND_RX
        || m_state == SMSCSessionStates::SessionBOUND_TRX;
}

int16_t CSession::SMSCVersion() const
{
    if (!isBound())
        return -1;
    return m_smscInterfaceVersion != 0 ? 52 : 51;
}

QString CSession::SMSCName() const { return isBound() ? m_smscName : QString(); }

void CSession::setCallerID(const QString &callerId)
{
    m_callerId = callerId;
    m_callerKnown = isCallerIdentity(callerId);
}

bool CSession::checkCaller()
{
    if (m_callerKnown)
        return true;
    // The sink logs off the GUI thread; a worker never waits on a box.
    MessageSink::instance().show(RefusedCaller, MessageSink::OkOnly);
    return false;
}

void CSession::log(const QString &line) const
{
    if (!m_sessionLog)
        return;
    const QString path = SessionLog::path();
    if (!path.trimmed().isEmpty())
        CHelper::WriteLog(path, line);
}

template <typename Done>
bool CSession::waitFor(Done done)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = qint64(m_connectionTimeout) * CTimeout::timeUnitMs();
    while (!done()) {
        const qint64 left = limitMs - clock.elapsed();
        if (left < 0)
            return false;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(int(std::min<qint64>(left + 1, INT_MAX)));
        m_waits.push_back(&loop);
        loop.exec();
        m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &loop));
    }
    return true;
}

void CSession::wakeWaits()
{
    for (QEventLoop *loop : m_waits)
        loop->quit();
}

// --- connecting and binding ---------------------------------------------------------------

QVariant CSession::CreateSession(const QString &smscip, const QString &smscport, const QString &esmeid,
                                 const QString &password, const QString &esmetype, BindModes bindmode,
                                 InterfaceVersions smppver, NumberTons ESMEaddrTon,
                                 NumericPlanIndicators ESMEaddrNPI, const QString &ESMEaddressRange,
                                 bool SessionLogOn)
{
    trapped("CreateSession", [&] {
        if (!checkCaller())
            return;
        m_params = ConnectionParameters{smscip, smscport, esmeid, password, esmetype, bindmode,
                                        smppver, ESMEaddrTon, ESMEaddrNPI, ESMEaddressRange};
        m_sessionLog = SessionLogOn;
        SessionLog::setEnabled(SessionLogOn);
        SessionLog::setPath(SessionLog::resolvedPath(SessionLog::path()));

        const QDateTime now = QDateTime::currentDateTime();
        log(QString());
        log(QString(100, u'*'));
        log(QStringLiteral("Session start at : ") + now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        log(QString(100, u'*'));

        if (m_state != SMSCSessionStates::SessionCLOSED) {
            log(QStringLiteral("Already BOUND to SMSC."));
            return;
        }
        bool numeric = false;
        const int32_t port = smscport.trimmed().toInt(&numeric);
        if (!numeric)
            SmppTrap::fail(13, QStringLiteral("Type mismatch"));

        if (m_socket) { // left by an earlier failure; nothing is raised for it
            m_socket->disconnect(this);
            m_socket->DestroySocket();
            m_socket.reset();
        }
        clearReceived();
        m_socket.reset(new CSocket);
        CSocket *socket = m_socket.get();
        connect(socket, &CSocket::OnConnect, this, &CSession::MySocket_OnConnect);
        connect(socket, &CSocket::OnDataArrival, this, &CSession::MySocket_OnDataArrival);
        connect(socket, &CSocket::OnError, this, &CSession::MySocket_OnError);
        connect(socket, &CSocket::OnClose, this, &CSession::MySocket_OnClose);
        socket->setProtocol(CSocket::sckTCPProtocol);
        socket->setRemoteHost(smscip);
        socket->setRemotePort(port);
        m_bindOutcome = BindOutcome::Waiting;
        m_bindError = ESME::ESME_ROK;
        try {
            socket->Connect();
        } catch (...) {
            m_bindOutcome = BindOutcome::None;
            m_socket->disconnect(this);
            m_socket->DestroySocket();
            m_socket.reset();
            throw;
        }

        if (!waitFor([this] { return m_bindOutcome != BindOutcome::Waiting; })) {
            log(QStringLiteral("Connection Timeout"));
            m_bindOutcome = BindOutcome::Failed;
            m_bindError = ESME::ESME_CBINDTIMEOUT;
        }
        const bool bound = m_bindOutcome == BindOutcome::Bound;
        m_bindOutcome = BindOutcome::None;
        if (bound) {
            m_bindError = ESME::ESME_ROK;
            emit OnSessionEstablished(true, ESME::ESME_ROK, errText(0));
        } else {
            const ESME error = m_bindError;
            emit OnSessionEstablished(false, error, errText(int32_t(error)));
            CloseNetwork();
        }
    });
    return QVariant();
}

void CSession::MySocket_OnConnect()
{
    trapped("MySocket_OnConnect", [&] {
        log(QStringLiteral("Connected to SMSC : ") + m_socket->RemoteHostIP() + QStringLiteral(" On Port : ")
            + QString::number(m_socket->RemotePort()));
        m_state = SMSCSessionStates::SessionOPEN;

        auto bindBody = [&](const QString &password) {
            CPDUBindGeneric bind;
            bind.CreateMessage(m_params.esmeid, password, m_params.esmetype, m_params.smppver,
                               m_params.addrTon, m_params.addrNpi, m_params.addressRange);
            return bind.toString();
        };
        const QString body = bindBody(m_params.password);
        // The log's copy carries one "*" (2A) per password octet.
        const QString maskedBody = bindBody(QString(m_params.password.size(), u'*'));
        if (body.isEmpty())
            throw SmppTrap::AlreadyReported{};
        PDU_NAME id = PDU_NAME::BIND_TRANSMITTER;
        if (m_params.bindmode == BindModes::Receiver)
            id = PDU_NAME::BIND_RECEIVER;
        else if (m_params.bindmode == BindModes::Tranceiver)
            id = PDU_NAME::BIND_TRANSCEIVER;
        CPDUHeader header;
        const QString head = headerText(header, id, 0, CHelper::threadInstance().GetSequenceNumber(),
                                        int32_t(body.size() / 2));
        log(QStringLiteral("Sending BIND request..."));
        SendData(head + body, head + maskedBody);
    });
}

void CSession::MySocket_OnError(int16_t Number, QString &Description, int32_t, const QString &,
                                const QString &, int32_t, bool &)
{
    trapped("MySocket_OnError", [&] {
        log(QStringLiteral("Network connection dropped."));
        log(QStringLiteral("Error Number : ") + QString::number(Number));
        log(QStringLiteral("Error Description : ") + Description);
        connectionLost(ESME::ESME_CSOCKETERROR, QString());
    });
}

// The SMSC closed the connection: noticed at once, not at the next write.
void CSession::MySocket_OnClose()
{
    trapped("MySocket_OnClose", [&] {
        connectionLost(ESME::ESME_CNETWORKERROR, QStringLiteral("Network connection abmormally closed by SMSC."));
    });
}

// A bound session reports the loss and closes; a bind that waits fails; an
// orderly close or an idle connection just closes.
void CSession::connectionLost(ESME boundError, const QString &boundLine)
{
    if (m_closeWait) {
        CloseNetwork();
    } else if (isBound()) {
        if (!boundLine.isEmpty())
            log(boundLine);
        emit OnSessionError(boundError, errText(int32_t(boundError)));
        CloseNetwork();
    } else if (m_bindOutcome == BindOutcome::Waiting) {
        m_bindOutcome = BindOutcome::Failed;
        m_bindError = ESME::ESME_CSOCKETERROR;
        wakeWaits();
    } else {
        CloseNetwork();
    }
}

void CSession::CloseNetwork()
{
    trapped("CloseNetwork", [&] {
        if (!m_socket)
            return;
        m_socket->CloseSocket();
        m_state = SMSCSessionStates::SessionCLOSED;
        ++m_connectionSerial;
        clearReceived();
        dropUnanswerable();
        if (m_bindOutcome == BindOutcome::Waiting) {
            m_bindOutcome = BindOutcome::Failed;
            m_bindError = ESME::ESME_CSOCKETERROR;
        }
        // Held here while the owner's handler runs, so the event comes once per socket.
        auto socket = std::move(m_socket);
        emit OnSessionClosed();
        socket->disconnect(this);
        socket->DestroySocket();
        socket.reset();
        m_closeWait = false;
        wakeWaits();
    });
}

// --- submitting -----------------------------------------------------------------------------

int16_t CSession::SendMessage(const QString &KavriMessageID, const QString &KavriUserID,
                              const int32_t &KavriTries, const QString &KavriCustomID,
                              const QString &KavriAgentID, const NumberTons &Source_TypeOfNumber,
                              const NumericPlanIndicators &Source_NumericPlan,
                              const QString &Source_Number, const NumberTons &Dest_TypeOfNumber,
                              const NumericPlanIndicators &Dest_NumericPlan, const QString &Dest_Number,
                              const Priority &PriorityFlag, const QString &ScheduleDeliveryTime,
                              const RegisteredDelivery &Registered, const DataCodingTypes &DataCoding,
                              const int16_t &CannedMessageID,
                              const CPDUSubmitSM::MessageText &ShortMessage, const int32_t &UseTLV,
                              const int16_t &m_sar_msg_ref_num, const int16_t &m_sar_total_segments,
                              const int16_t &m_sar_segment_seqnum)
{
    int16_t result = 0;
    trapped("SendMessage", [&] {
        if (!checkCaller() || !isBound())
            return;
        dropExpiredReceiptWaits();
        // UCS-2 (8, and 24 with message class 0) goes as the text's UTF-16BE
        // octets; a text given for it is encoded here, not as 8-bit text.
        const QString *givenText = std::get_if<QString>(&ShortMessage);
        const bool ucs2 = DataCoding == DataCodingTypes::UCS2 || DataCoding == DataCodingTypes::GSMFlashSMS;
        const CPDUSubmitSM::MessageText wireText = givenText && ucs2
            ? CPDUSubmitSM::MessageText(CHelper::CreateUnicodeString(*givenText))
            : ShortMessage;
        CPDUSubmitSM submit;
        submit.CreateMessage(Source_TypeOfNumber, Source_NumericPlan, Source_Number, Dest_TypeOfNumber,
                             Dest_NumericPlan, Dest_Number, PriorityFlag, ScheduleDeliveryTime, Registered,
                             DataCoding, CannedMessageID, wireText, UseTLV, m_sar_msg_ref_num,
                             m_sar_total_segments, m_sar_segment_seqnum);
        const QString body = submit.toString();
        if (body.isEmpty())
            return; // the PDU class wrote why; a header-only submit_sm never goes out

        // After the counter wraps, a number still in the store is passed over.
        int32_t sequence = 0;
        do {
            sequence = CHelper::threadInstance().GetSequenceNumber();
        } while (m_bySequence.contains(sequence));

        CPDUHeader header;
        const QString head = headerText(header, PDU_NAME::SUBMIT_SM, 0, sequence, int32_t(body.size() / 2));
        if (m_sessionLog) {
            QString line = QStringLiteral("Sending Short Message...PDU Sequence : ") + QString::number(sequence);
            if (!KavriMessageID.trimmed().isEmpty())
                line += QStringLiteral(" Message ID : ") + KavriMessageID;
            log(line);
        }
        if (!SendData(head + body))
            return;

        auto message = std::make_shared<CMessage>();
        message->KavriMessageID = KavriMessageID;
        message->KavriUserID = KavriUserID;
        message->KavriTries = KavriTries;
        message->KavriCustomID = KavriCustomID;
        message->KavriAgentID = KavriAgentID;
        message->Source_TypeOfNumber = Source_TypeOfNumber;
        message->Source_NumericPlan = Source_NumericPlan;
        message->Source_Number = Source_Number;
        message->Dest_TypeOfNumber = Dest_TypeOfNumber;
        message->Dest_NumericPlan = Dest_NumericPlan;
        message->Dest_Number = Dest_Number;
        message->PriorityFlag = PriorityFlag;
        message->ScheduleDeliveryTime = ScheduleDeliveryTime;
        message->Registered = Registered;
        message->DataCoding = DataCoding;
        message->CannedMessageID = CannedMessageID;
        if (givenText)
            message->ShortMessage = *givenText;
        else
            message->ShortMessage = Windows1252::toUnicode(std::get<QByteArray>(ShortMessage));
        // The part a segment belongs to travels with its record and later events.
        message->concat_msg_ref_num = m_sar_msg_ref_num;
        message->concat_total_segments = m_sar_total_segments;
        message->concat_segment_seqnum = m_sar_segment_seqnum;
        result = 1;
        StoreSubmittedMessage(message, sequence);
    });
    return result;
}

void CSession::StoreSubmittedMessage(const CMessagePtr &message, int32_t sequence)
{
    trapped("StoreSubmittedMessage", [&] {
        if (m_bySequence.contains(sequence))
            SmppTrap::fail(457, QStringLiteral("This key is already associated with an element of this collection"));
        message->SMSCAssignedID.clear();
        message->SubmitDate = today();
        message->SubmitTime = hhmm();
        message->State = MessageStates::SendPending;
        m_pending.push_back(PendingEntry{sequence, ++m_nextSerial, message, -1, QString()});
        m_bySequence.insert(sequence, std::prev(m_pending.end()));
        emit OnMessageStateChanged(message);
    });
}

bool CSession::SendData(const QString &text, const QString &loggedText)
{
    bool written = false;
    trapped("SendData", [&] {
        if (!m_socket)
            SmppTrap::fail(91, QStringLiteral("Object variable or With block variable not set"));
        const CSocket::StateConstants state = m_socket->State();
        if (state == CSocket::sckConnected) {
            const QByteArray bytes = CHelper::EncodeRaw(text);
            if (m_sessionLog)
                log(QStringLiteral("\tSending Data... ") + (loggedText.isEmpty() ? text : loggedText));
            m_busy = true;
            try {
                m_socket->SendData(QVariant(bytes));
            } catch (...) {
                m_busy = false;
                throw;
            }
            m_busy = false;
            written = true;
        } else if (state == CSocket::sckClosed || state == CSocket::sckError) {
            log(QStringLiteral("Network connection abmormally closed by SMSC."));
            emit OnSessionError(ESME::ESME_CNETWORKERROR, errText(1004));
            CloseNetwork();
        }
    });
    return written;
}

bool CSession::sendHeaderOnly(int32_t commandId, int32_t status, int32_t sequence)
{
    CPDUHeader header;
    return SendData(headerText(header, static_cast<PDU_NAME>(commandId), status, sequence));
}

// --- link check, negative acknowledgement, close --------------------------------------------

void CSession::SendEnquireLink()
{
    trapped("SendEnquireLink", [&] {
        if (!checkCaller() || m_busy)
            return;
        sendHeaderOnly(int32_t(PDU_NAME::ENQUIRE_LINK), 0, CHelper::threadInstance().GetSequenceNumber());
    });
}

void CSession::SendGenericNACK(int32_t status, const QVariant &sequence)
{
    trapped("SendGenericNACK", [&] {
        if (!checkCaller() || m_busy)
            return;
        const int32_t number = sequence.isValid() ? sequence.toInt()
                                                  : CHelper::threadInstance().GetSequenceNumber();
        sendHeaderOnly(int32_t(PDU_NAME::GENERIC_NACK), status, number);
    });
}

void CSession::CloseSession()
{
    trapped("CloseSession", [&] {
        if (!checkCaller())
            return;
        log(QStringLiteral("Logging Off from SMSC server..."));
        if (!m_socket)
            return; // nothing to close: no wait
        if (isBound()) {
            log(QStringLiteral("Sending UNBIND request..."));
            sendHeaderOnly(int32_t(PDU_NAME::UNBIND), 0, CHelper::threadInstance().GetSequenceNumber());
            if (!m_socket)
                return;
        }
        m_closeWait = true;
        if (!waitFor([this] { return !m_closeWait; })) {
            log(QStringLiteral("\tGraceful Session Close request timed out...aborting network connection"));
            CloseNetwork();
        }
        m_closeWait = false;
    });
}

// --- receiving ------------------------------------------------------------------------------

void CSession::MySocket_OnDataArrival(int32_t bytesTotal)
{
    trapped("MySocket_OnDataArrival", [&] {
        QVariant data;
        m_busy = true;
        try {
            m_socket->GetData(data, int32_t(CSocket::vbByteArray), bytesTotal);
        } catch (...) {
            m_busy = false;
            throw;
        }
        m_busy = false;
        const QByteArray bytes = data.toByteArray();
        if (bytes.isEmpty())
            return;
        if (m_sessionLog) // no hex dump is built for a log that is off
            log(QStringLiteral("\tReceiving response... ") + CHelper::DecodeRaw(bytes));
        takeOctets(bytes);
    });
}

void CSession::ParseResponse(const QString &PDUString)
{
    trapped("ParseResponse", [&] {
        const QString text = PDUString.trimmed();
        if (text.isEmpty())
            return;
        if (text.size() % 2 != 0)
            SmppTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
        takeOctets(CHelper::bytesOfHex(text));
    });
}

// The TCP stream is framed on octets: every whole PDU is cut off and handled
// by itself; the tail waits for the next arrival. The accumulator is read
// from a cursor and compacted once per arrival, not once per PDU. The cursor
// is a member because a handler may feed the session again (ParseResponse)
// or close it.
void CSession::takeOctets(const QByteArray &octets)
{
    if (m_received.isEmpty())
        m_received = octets;
    else
        m_received.append(octets);
    while (m_received.size() - m_receivedAt >= 4) {
        const uint32_t length = bigEndian32(m_received, m_receivedAt);
        if (length < 16 || length > 32767) {
            const int32_t sequence =
                m_received.size() - m_receivedAt >= 16 ? int32_t(bigEndian32(m_received, m_receivedAt + 12)) : 0;
            failStream(int32_t(length), sequence);
            return;
        }
        if (m_received.size() - m_receivedAt < qsizetype(length))
            break;
        const QString hex = CHelper::DecodeRaw(
            QByteArray::fromRawData(m_received.constData() + m_receivedAt, qsizetype(length)));
        m_receivedAt += qsizetype(length);
        trapped("ParseResponse", [&] { handlePdu(hex); });
    }
    if (m_receivedAt >= m_received.size()) {
        clearReceived();
    } else if (m_receivedAt > 0) {
        m_received.remove(0, m_receivedAt);
        m_receivedAt = 0;
    }
}

void CSession::clearReceived()
{
    m_received.clear();
    m_receivedAt = 0;
}

// A command_length that no PDU has: the stream cannot be resynchronised.
void CSession::failStream(int32_t commandLength, int32_t sequence)
{
    const QByteArray rest = m_received.mid(m_receivedAt);
    clearReceived();
    SendGenericNACK(int32_t(ESME::ESME_RINVCMDLEN), sequence);
    SmppTrap::report(QStringLiteral("ParseResponse"),
                     ErrorRecord{int32_t(ESME::ESME_RINVCMDLEN),
                                 QStringLiteral("Invalid command_length %1: ").arg(commandLength)
                                     + CHelper::DecodeRaw(rest.left(64)),
                                 0, {}});
    connectionLost(ESME::ESME_CSOCKETERROR, QString());
}

void CSession::handlePdu(const QString &pduHex)
{
    CPDUHeader header;
    bool ok = false;
    const QString body = header.LoadMessage(pduHex, &ok);
    if (!ok)
        throw SmppTrap::AlreadyReported{};
    const uint32_t id = uint32_t(header.command_id());
    const int32_t status = int32_t(header.command_status());
    const int32_t sequence = header.sequence_number();

    switch (id) {
    case 0x00000005u:
        handleDeliverSm(pduHex, body, sequence);
        break;
    case 0x00000006u:
        log(QStringLiteral("\tReceived... UNBIND"));
        log(QStringLiteral("Sending UNBIND_RESP..."));
        sendHeaderOnly(int32_t(PDU_NAME::UNBIND_RESP), 0, sequence);
        m_state = SMSCSessionStates::SessionOPEN;
        CloseNetwork();
        break;
    case 0x0000000Bu:
        log(QStringLiteral("\tReceived... OUTBIND"));
        break;
    case 0x00000015u:
        log(QStringLiteral("\tReceived... ENQUIRE_LINK"));
        log(QStringLiteral("Sending ENQUIRE_LINK_RESP..."));
        sendHeaderOnly(int32_t(PDU_NAME::ENQUIRE_LINK_RESP), 0, sequence);
        break;
    case 0x00000102u:
        log(QStringLiteral("\tReceived... ALERT_NOTIFICATION"));
        break;
    case 0x00000103u:
        // data_sm is a request: it gets an answer like any other the session does not take.
        log(QStringLiteral("\tReceived... DATA_SM"));
        SendGenericNACK(int32_t(ESME::ESME_RINVCMDID), sequence);
        break;
    case 0x80000000u:
        handleGenericNack(status, sequence);
        break;
    case 0x80000001u: case 0x80000002u: case 0x80000009u:
        handleBindResp(int32_t(id), status, pduHex, body);
        break;
    case 0x80000003u:
        log(QStringLiteral("\tReceived... QUERY_SM_RESP"));
        break;
    case 0x80000004u:
        handleSubmitSmResp(status, sequence, body);
        break;
    case 0x80000006u:
        handleUnbindResp(status);
        break;
    case 0x80000007u:
        log(QStringLiteral("\tReceived... REPLACE_SM_RESP"));
        break;
    case 0x80000008u:
        log(QStringLiteral("\tReceived... CANCEL_SM_RESP"));
        break;
    case 0x80000015u:
        log(QStringLiteral("\tReceived... ENQUIRE_LINK_RESP"));
        break;
    case 0x80000021u:
        log(QStringLiteral("\tReceived... SUBMIT_MULTI_RESP"));
        break;
    case 0x80000103u:
        log(QStringLiteral("\tReceived... DATA_SM_RESP"));
        break;
    default:
        SendGenericNACK(int32_t(ESME::ESME_RINVCMDID), sequence);
        break;
    }
}

void CSession::handleDeliverSm(const QString &pduHex, const QString &body, int32_t sequence)
{
    auto answer = [&](ESME status) {
        log(QStringLiteral("Sending DELIVER_SM_RESP..."));
        CPDUDeliverSMResp resp;
        SendData(headerText(resp, PDU_NAME::DELIVER_SM_RESP, int32_t(status), sequence));
    };

    CPDUDeliverSM deliver;
    bool ok = false;
    QString reason;
    {
        SessionErrorCapture capture;
        deliver.LoadMessage(body, &ok);
        if (capture.captured())
            reason = capture.first().description;
    }
    // Without a readable tail, a text that was to come from message_payload
    // cannot be had unless the payload was read before the fault.
    const bool payloadRead = !std::holds_alternative<std::monostate>(deliver.PDUDeliverSM_TLV().message_payload().Value());
    const ESMCLASS_SMSCESME_MessageType type = deliver.message_type();
    const bool shortTextEmpty = receivedText(deliver.short_message(), int32_t(deliver.data_coding())).trimmed().isEmpty();
    const bool textLost = ok && !deliver.tailReadable() && !payloadRead && shortTextEmpty
        && (type == ESMCLASS_SMSCESME_MessageType::NormalMessage
            || (type == ESMCLASS_SMSCESME_MessageType::DeliveryReceipt
                && Windows1252::toUnicode(deliver.short_message()).trimmed().isEmpty()));
    if (!ok || textLost) {
        // The same octets would fail again: a permanent refusal, after a trace.
        emit OnMessageUndecodable(deliver.source_addr(), QStringLiteral("undecodable deliver_sm: ") + reason, pduHex);
        answer(ESME::ESME_RX_P_APPN);
        SmppTrap::report(QStringLiteral("ParseResponse"),
                         ErrorRecord{int32_t(ESME::ESME_RX_P_APPN),
                                     QStringLiteral("Malformed deliver_sm: ") + pduHex, 0, {}});
        return;
    }
    if (!deliver.tailReadable())
        emit OnPduTailUnreadable(deliver.source_addr(), QStringLiteral("optional parameters of deliver_sm: ") + reason,
                                 pduHex);
    if (m_sessionLog)
        log(QStringLiteral("\tMessage received from ") + m_smscName);

    auto textOf = [&] {
        QString text = receivedText(deliver.short_message(), int32_t(deliver.data_coding()));
        if (text.trimmed().isEmpty()) {
            const CTLV::TLVValue &payload = deliver.PDUDeliverSM_TLV().message_payload().Value();
            if (const auto *s = std::get_if<QString>(&payload))
                text = *s;
            else if (const auto *b = std::get_if<QByteArray>(&payload))
                text = receivedText(*b, int32_t(deliver.data_coding()));
            else
                text.clear();
        }
        return text;
    };

    switch (type) {
    case ESMCLASS_SMSCESME_MessageType::NormalMessage: {
        auto message = std::make_shared<CMessage>();
        message->DataCoding = deliver.data_coding();
        message->PriorityFlag = deliver.priority_flag();
        message->Registered = RegisteredDelivery::AckNotRequired;
        message->concat_msg_ref_num = deliver.concat_msg_ref_num();
        message->concat_total_segments = deliver.concat_total_segments();
        message->concat_segment_seqnum = deliver.concat_segment_seqnum();
        message->ShortMessage = textOf();
        message->State = MessageStates::Received;
        message->Dest_TypeOfNumber = deliver.dest_addr_ton();
        message->Dest_NumericPlan = deliver.dest_addr_npi();
        message->Dest_Number = deliver.dest_addresses();
        message->Source_TypeOfNumber = deliver.source_addr_ton();
        message->Source_NumericPlan = deliver.source_addr_npi();
        message->Source_Number = deliver.source_addr();
        message->SubmitDate = message->FinalStateDate = today();
        message->SubmitTime = message->FinalStateTime = hhmm();
        if (m_sessionLog) {
            log(QStringLiteral("\t\tPDU Sequence   : ") + QString::number(sequence));
            log(QStringLiteral("\t\tSource Address : ") + message->Source_Number);
            log(QStringLiteral("\t\tDest Address   : ") + message->Dest_Number);
            log(QStringLiteral("\t\tMessage        : ") + message->ShortMessage);
        }
        // Answered only once the owner has stored it, so nothing received is lost.
        bool stored = true;
        m_receivedSequence = sequence;
        m_answerHeld = false;
        emit OnMessageReceived(message, stored);
        if (!std::exchange(m_answerHeld, false))
            answer(stored ? ESME::ESME_ROK : ESME::ESME_RX_T_APPN);
        break;
    }
    case ESMCLASS_SMSCESME_MessageType::DeliveryReceipt: {
        QString text = Windows1252::toUnicode(deliver.short_message());
        if (text.trimmed().isEmpty())
            text = textOf();
        applyReceipt(text);
        answer(ESME::ESME_ROK);
        break;
    }
    default:
        answer(ESME::ESME_ROK);
        break;
    }
}

CSession::HeldAnswer CSession::holdAnswer()
{
    m_answerHeld = true;
    return HeldAnswer{m_connectionSerial, m_receivedSequence};
}

void CSession::answerHeld(const QList<HeldAnswer> &held, const QList<bool> &stored)
{
    trapped("answerHeld", [&] {
        // One write: answers written one by one would wait for each other's
        // acknowledgement on the socket.
        QString text;
        for (qsizetype i = 0; i < held.size(); ++i) {
            if (held[i].connection != m_connectionSerial)
                continue;
            log(QStringLiteral("Sending DELIVER_SM_RESP..."));
            CPDUDeliverSMResp resp;
            text += headerText(resp, PDU_NAME::DELIVER_SM_RESP,
                               int32_t(stored.value(i) ? ESME::ESME_ROK : ESME::ESME_RX_T_APPN), held[i].sequence);
        }
        if (!text.isEmpty() && m_socket)
            SendData(text);
    });
}

void CSession::applyReceipt(const QString &receiptText)
{
    if (m_sessionLog) {
        log(QStringLiteral("\tDR Received..."));
        log(u'\t' + receiptText);
    }
    const std::optional<DeliveryReceipt> receipt = ParseReceipt(receiptText, QDateTime::currentDateTime());
    if (!receipt)
        return; // unreadable: settles nothing
    if (m_sessionLog) {
        log(QStringLiteral("\tMessage ID         : ") + receipt->MessageID + u' ' + stateWord(receipt->MessageState));
        log(QStringLiteral("\tSubmitted DateTime : ") + receipt->SubmittedDate.toString(QStringLiteral("yyyy-MM-dd"))
            + u' ' + receipt->SubmittedTime);
        log(QStringLiteral("\tDelivered DateTime : ") + receipt->DoneDate.toString(QStringLiteral("yyyy-MM-dd"))
            + u' ' + receipt->DoneTime);
    }
    // An empty id would match a record whose response has not come yet.
    if (receipt->MessageID.isEmpty())
        return;
    // Only Sent records carry an SMSC id; of several with the same id the
    // earliest submitted is settled.
    const auto found = m_byMessageId.constFind(receipt->MessageID);
    if (found == m_byMessageId.constEnd() || found->empty())
        return;
    Entries::iterator it = found->front();
    for (const Entries::iterator &candidate : *found) {
        if (candidate->serial < it->serial)
            it = candidate;
    }
    const int32_t key = it->sequence;
    CMessagePtr message = it->message;
    message->State = receipt->MessageState;
    message->SubmitDate = receipt->SubmittedDate;
    message->SubmitTime = receipt->SubmittedTime;
    message->FinalStateDate = receipt->DoneDate;
    message->FinalStateTime = receipt->DoneTime;
    emit OnMessageStateChanged(message);
    Entries::iterator again;
    if (findPending(key, again) && again->message == message)
        removePending(again);
}

void CSession::handleBindResp(int32_t commandId, int32_t status, const QString &pduHex, const QString &body)
{
    const QString name = bindRespName(uint32_t(commandId));
    if (status != 0) {
        m_bindOutcome = BindOutcome::Failed;
        m_bindError = static_cast<ESME>(status);
        log(u'\t' + name + QStringLiteral(" request rejected by ") + m_smscName + QStringLiteral(" for ")
            + errText(status));
        wakeWaits();
        return;
    }
    CPDUBindRespGeneric resp;
    bool ok = false;
    QString reason;
    {
        SessionErrorCapture capture;
        resp.LoadMessage(body, &ok);
        if (capture.captured())
            reason = capture.first().description;
    }
    if (!ok)
        throw SmppTrap::AlreadyReported{};
    // Accepted is accepted: the SMSC holds the session open whatever its tail says.
    if (!resp.tailReadable())
        emit OnPduTailUnreadable(QString(), QStringLiteral("optional parameters of ") + name.toLower() + QStringLiteral(": ") + reason,
                                 pduHex);
    switch (uint32_t(commandId)) {
    case 0x80000001u: m_state = SMSCSessionStates::SessionBOUND_RX; break;
    case 0x80000002u: m_state = SMSCSessionStates::SessionBOUND_TX; break;
    default: m_state = SMSCSessionStates::SessionBOUND_TRX; break;
    }
    m_smscName = resp.system_id();
    m_smscInterfaceVersion = int32_t(resp.PDUBindRespGeneric_TLV().sc_interface_version());
    m_bindOutcome = BindOutcome::Bound;
    m_bindError = ESME::ESME_ROK;
    log(u'\t' + name + QStringLiteral(" request accepted by ") + resp.system_id());
    wakeWaits();
}

void CSession::handleSubmitSmResp(int32_t status, int32_t sequence, const QString &body)
{
    CPDUSubmitSMResp resp;
    bool ok = false;
    resp.LoadMessage(body, &ok);
    if (!ok)
        throw SmppTrap::AlreadyReported{};
    Entries::iterator it;
    if (!findPending(sequence, it) || it->message->State != MessageStates::SendPending) {
        // A second response, or one for a record already settled.
        log(QStringLiteral("\tPDU Sequence : ") + QString::number(sequence)
            + QStringLiteral(" response ignored. No pending message."));
        return;
    }
    CMessagePtr message = it->message;
    message->SMSCAssignedID = resp.message_id();
    message->FinalStateDate = today();
    message->FinalStateTime = hh_mm();
    bool keep = false;
    if (status != 0) {
        message->State = MessageStates::SendFailed;
        message->Error_Code = status;
        if (m_sessionLog)
            log(QStringLiteral("\tPDU Sequence : ") + QString::number(sequence) + QStringLiteral(" REJECTED. REASON : ")
                + QString::number(status) + QStringLiteral(" - ") + errText(status));
    } else {
        message->State = MessageStates::Sent;
        message->Error_Code = 0;
        keep = message->Registered == RegisteredDelivery::AckRequired;
        if (keep)
            awaitReceipt(it);
        if (m_sessionLog)
            log(QStringLiteral("\tPDU Sequence : ") + QString::number(sequence)
                + QStringLiteral(" ACCEPTED. SMSC Generated Message ID : ") + resp.message_id());
    }
    emit OnMessageStateChanged(message);
    if (!keep) {
        Entries::iterator again;
        if (findPending(sequence, again) && again->message == message)
            removePending(again);
    }
}

void CSession::handleGenericNack(int32_t status, int32_t sequence)
{
    log(QStringLiteral("\tReceived GENERIC NACK for PDU Sequence : ") + QString::number(sequence)
        + QStringLiteral(" REASON : ") + QString::number(status) + QStringLiteral(" - ") + errText(status));
    // A nack answering a submit settles it as a rejection.
    Entries::iterator it;
    if (!findPending(sequence, it) || it->message->State != MessageStates::SendPending)
        return;
    CMessagePtr message = it->message;
    message->State = MessageStates::SendFailed;
    message->Error_Code = status;
    message->FinalStateDate = today();
    message->FinalStateTime = hh_mm();
    emit OnMessageStateChanged(message);
    Entries::iterator again;
    if (findPending(sequence, again) && again->message == message)
        removePending(again);
}

void CSession::handleUnbindResp(int32_t status)
{
    if (status != 0) {
        log(QStringLiteral("\tUNBIND request rejected by ") + m_smscName + QStringLiteral(" for ") + errText(status));
        CloseNetwork();
        return;
    }
    log(QStringLiteral("\tUNBIND request accepted by ") + m_smscName);
    m_state = SMSCSessionStates::SessionOPEN;
    log(QStringLiteral("\tClosing down network connection... "));
    CloseNetwork();
}

// --- pending store --------------------------------------------------------------------------

bool CSession::findPending(int32_t sequence, Entries::iterator &it)
{
    const auto found = m_bySequence.constFind(sequence);
    if (found == m_bySequence.constEnd())
        return false;
    it = *found;
    return true;
}

void CSession::awaitReceipt(Entries::iterator it)
{
    it->settledAtMs = m_clock.elapsed();
    it->messageId = it->message->SMSCAssignedID;
    m_waiting.splice(m_waiting.end(), m_pending, it);
    if (!it->messageId.isEmpty())
        m_byMessageId[it->messageId].push_back(it);
}

void CSession::removePending(Entries::iterator it)
{
    m_bySequence.remove(it->sequence);
    if (it->settledAtMs < 0) {
        m_pending.erase(it);
        return;
    }
    if (!it->messageId.isEmpty()) {
        const auto found = m_byMessageId.find(it->messageId);
        if (found != m_byMessageId.end()) {
            std::vector<Entries::iterator> &same = *found;
            same.erase(std::remove(same.begin(), same.end(), it), same.end());
            if (same.empty())
                m_byMessageId.erase(found);
        }
    }
    m_waiting.erase(it);
}

// Sent records whose receipt has not come within the receipt wait; the
// waits are in settling order, so only expired ones are looked at.
void CSession::dropExpiredReceiptWaits()
{
    const qint64 now = m_clock.elapsed();
    const qint64 wait = receiptWait;
    while (!m_waiting.empty() && now - m_waiting.front().settledAtMs > wait) {
        const Entries::iterator it = m_waiting.begin();
        log(QStringLiteral("\tPDU Sequence : ") + QString::number(it->sequence)
            + QStringLiteral(" DROPPED. No delivery receipt for SMSC Message ID : ") + it->message->SMSCAssignedID);
        const CMessagePtr message = it->message;
        removePending(it);
        emit OnReceiptWaitEnded(message);
    }
}

// Submits whose response cannot come on a later connection.
void CSession::dropUnanswerable()
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const auto next = std::next(it);
        if (it->message->State == MessageStates::SendPending) {
            log(QStringLiteral("\tPDU Sequence : ") + QString::number(it->sequence)
                + QStringLiteral(" DROPPED. Connection closed before its response."));
            removePending(it);
        }
        it = next;
    }
    dropExpiredReceiptWaits();
}
