#pragma once

#include "common/CMessage.h"
#include "common/ESME.h"
#include "common/MessageEnums.h"
#include "smpp/SmppEnums.h"
#include "smpp/pdu/CPDUSubmitSM.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CSocket;
class QEventLoop;

// One SMPP 3.4 client session towards one SMSC over one TCP connection
// (ProgID "QOVASMPP34.CSession"). It lives on its owner's thread and is never
// entered from another; its events are raised on that thread over direct
// connections. No exception leaves a member, notification or wait: each traps
// its failure into the session log's error block.
//
// The waits of CreateSession and CloseSession run a local event loop, so the
// socket's notifications, received PDUs and the owner's timers (and their
// calls back into the session) are handled inside them.
class CSession : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgId = "QOVASMPP34.CSession";
    // How long a Sent record waits for its receipt before it is dropped.
    static constexpr qint64 DefaultReceiptWaitMs = 72LL * 3600 * 1000;

    explicit CSession(QObject *parent = nullptr);
    // Drops the socket without sending or raising anything.
    ~CSession() override;

    // Connects, binds and waits at most ConnectionTimeout seconds for the
    // bind response; OnSessionEstablished (and, on failure, OnSessionClosed)
    // is raised before it returns. Returns an empty variant.
    QVariant CreateSession(const QString &smscip, const QString &smscport, const QString &esmeid,
                           const QString &password, const QString &esmetype, BindModes bindmode,
                           InterfaceVersions smppver, NumberTons ESMEaddrTon,
                           NumericPlanIndicators ESMEaddrNPI, const QString &ESMEaddressRange,
                           bool SessionLog);
    // Unbinds when bound and waits for the close, at most ConnectionTimeout
    // seconds; returns at once when the session has no connection.
    void CloseSession();
    // 1 when the submit_sm was handed to the socket (the record is then
    // stored with SendPending and OnMessageStateChanged raised), else 0.
    // ShortMessage is text (Windows-1252, the default-alphabet table for
    // data_coding 0; UTF-16BE for data_coding 8 and 24) or byte text (its own
    // octets, e.g. the UCS-2 form). The sar arguments are kept in the
    // record's concat_* fields.
    int16_t SendMessage(const QString &KavriMessageID, const QString &KavriUserID,
                        const int32_t &KavriTries, const QString &KavriCustomID,
                        const QString &KavriAgentID, const NumberTons &Source_TypeOfNumber,
                        const NumericPlanIndicators &Source_NumericPlan,
                        const QString &Source_Number, const NumberTons &Dest_TypeOfNumber,
                        const NumericPlanIndicators &Dest_NumericPlan, const QString &Dest_Number,
                        const Priority &PriorityFlag, const QString &ScheduleDeliveryTime,
                        const RegisteredDelivery &Registered, const DataCodingTypes &DataCoding,
                        const int16_t &CannedMessageID,
                        const CPDUSubmitSM::MessageText &ShortMessage, const int32_t &UseTLV,
                        const int16_t &m_sar_msg_ref_num = 0,
                        const int16_t &m_sar_total_segments = 0,
                        const int16_t &m_sar_segment_seqnum = 0);
    // Hex text of received octets; joins the same receive accumulator as the
    // socket's arrivals, so a PDU may be completed by a later call.
    void ParseResponse(const QString &PDUString);
    // One enquire_link, unless a write or read is in progress.
    void SendEnquireLink();

    // Seconds; a value of 1000 or more stores 15. Initially 15.
    int16_t ConnectionTimeout() const { return m_connectionTimeout; }
    void setConnectionTimeout(int16_t seconds);
    // The session log path of this thread (shared by its sessions).
    QString LogFileName() const;
    void setLogFileName(const QString &path);
    SMSCSessionStates SessionState() const { return m_state; }
    // 52 or 51 when bound, else -1.
    int16_t SMSCVersion() const;
    // system_id of the bind response when bound, else empty.
    QString SMSCName() const;
    // Records held: submits waiting for their response and Sent records
    // waiting for their receipt.
    int32_t MessagesInStore() const { return int32_t(m_pending.size() + m_waiting.size()); }
    // Submits written whose response has not come yet; a sender keeps this
    // below SendWindow (common/SendWindow.h) and reads responses meanwhile.
    int32_t PendingSubmits() const { return int32_t(m_pending.size()); }
    // Write only; compared exactly with CallerIdentity.
    void setCallerID(const QString &callerId);

    // A received message's deliver_sm, answered later by answerHeld().
    struct HeldAnswer {
        quint64 connection = 0;
        int32_t sequence = 0;
    };
    // Called inside an OnMessageReceived handler: the deliver_sm is not
    // answered after the handler but by answerHeld(), so that an owner can
    // store several messages in one transaction before answering them.
    HeldAnswer holdAnswer();
    // Answers held deliver_sm in order, in one write: stored[i] 0, else
    // ESME_RX_T_APPN. Those whose connection has closed since get nothing
    // (the SMSC delivers them again).
    void answerHeld(const QList<HeldAnswer> &held, const QList<bool> &stored);

    // The receipt wait of Sent records, for tests; DefaultReceiptWaitMs otherwise.
    static void setReceiptWaitMs(qint64 ms);
    static qint64 receiptWaitMs();

signals:
    void OnSessionEstablished(bool Success, ESME ErrCode, const QString &ErrDescript);
    void OnSessionClosed();
    void OnMessageStateChanged(const CMessagePtr &Message);
    // stored starts true; a handler that failed to store the message sets it
    // false, and the deliver_sm is then answered ESME_RX_T_APPN so the SMSC
    // delivers it again. Direct connections only.
    void OnMessageReceived(const CMessagePtr &Message, bool &stored);
    // A deliver_sm that cannot be decoded, raised before its permanent
    // refusal whatever the session log's switch: the source address as far
    // as it was read, why it failed, and the whole PDU as hex.
    void OnMessageUndecodable(const QString &Sender, const QString &Reason, const QString &PduHex);
    // A received PDU handled with what was read although its optional
    // parameters could not all be read, raised once for it whatever the
    // session log's switch: the source address (empty for a bind
    // response), why, and the whole PDU as hex.
    void OnPduTailUnreadable(const QString &Sender, const QString &Reason, const QString &PduHex);
    // A Sent record dropped after the receipt wait: its receipt is no longer matched.
    void OnReceiptWaitEnded(const CMessagePtr &Message);
    void OnSessionError(ESME ErrCode, const QString &ErrDescript);

private:
    enum class BindOutcome { None, Waiting, Bound, Failed };

    struct PendingEntry {
        int32_t sequence = 0; // of its submit_sm
        quint64 serial = 0;   // submission order
        CMessagePtr message;
        qint64 settledAtMs = -1; // when its response made it Sent; -1 while pending
        QString messageId;       // the SMSC's id it is indexed under while waiting for its receipt
    };
    using Entries = std::list<PendingEntry>;

    struct ConnectionParameters {
        QString smscip;
        QString smscport;
        QString esmeid;
        QString password;
        QString esmetype;
        BindModes bindmode = BindModes::Transmitter;
        InterfaceVersions smppver = InterfaceVersions::SMPP34;
        NumberTons addrTon = NumberTons::tonUNKNOWN;
        NumericPlanIndicators addrNpi = NumericPlanIndicators::npiUnknown;
        QString addressRange;
    };

    bool checkCaller();
    bool isBound() const;
    void log(const QString &line) const;

    // The socket's notifications.
    void MySocket_OnConnect();
    void MySocket_OnDataArrival(int32_t bytesTotal);
    void MySocket_OnError(int16_t Number, QString &Description, int32_t Scode,
                          const QString &Source, const QString &HelpFile, int32_t HelpContext,
                          bool &CancelDisplay);
    void MySocket_OnClose();

    // true when the text was handed to the socket. loggedText, when given,
    // stands for the text in the log (the bind's password masked).
    bool SendData(const QString &text, const QString &loggedText = QString());
    bool sendHeaderOnly(int32_t commandId, int32_t status, int32_t sequence);
    void SendGenericNACK(int32_t status, const QVariant &sequence = QVariant());
    void StoreSubmittedMessage(const CMessagePtr &message, int32_t sequence);
    void CloseNetwork();
    void connectionLost(ESME boundError, const QString &boundLine);

    // Receive path: frames the accumulator and handles each whole PDU.
    void takeOctets(const QByteArray &octets);
    void clearReceived();
    void failStream(int32_t commandLength, int32_t sequence);
    void handlePdu(const QString &pduHex);
    void handleDeliverSm(const QString &pduHex, const QString &body, int32_t sequence);
    void applyReceipt(const QString &receiptText);
    void handleBindResp(int32_t commandId, int32_t status, const QString &pduHex, const QString &body);
    void handleSubmitSmResp(int32_t status, int32_t sequence, const QString &body);
    void handleGenericNack(int32_t status, int32_t sequence);
    void handleUnbindResp(int32_t status);

    // The record of a sequence number; false when none is held.
    bool findPending(int32_t sequence, Entries::iterator &it);
    // A Sent record moves to the receipt waits, indexed by its SMSC id.
    void awaitReceipt(Entries::iterator it);
    void removePending(Entries::iterator it);
    void dropExpiredReceiptWaits();
    void dropUnanswerable();

    // Runs a local event loop until done() or the ConnectionTimeout passed;
    // false on time-out.
    template <typename Done>
    bool waitFor(Done done);
    void wakeWaits();

    std::unique_ptr<CSocket, void (*)(CSocket *)> m_socket;
    // The store: two lists so that neither a response, a receipt nor an
    // expiry scans it. std::list keeps iterators valid across splice.
    Entries m_pending; // submits waiting for their response, in submission order
    Entries m_waiting; // Sent records waiting for their receipt, in settling order
    QHash<int32_t, Entries::iterator> m_bySequence;
    QHash<QString, std::vector<Entries::iterator>> m_byMessageId; // m_waiting only
    quint64 m_nextSerial = 0;
    quint64 m_connectionSerial = 1; // counts closed connections: a held answer is for its own
    int32_t m_receivedSequence = 0;   // of the deliver_sm whose handler runs
    bool m_answerHeld = false;
    ConnectionParameters m_params;
    QString m_smscName;
    int32_t m_smscInterfaceVersion = 0;
    bool m_sessionLog = false;
    int16_t m_connectionTimeout = 15;
    SMSCSessionStates m_state = SMSCSessionStates::SessionCLOSED;
    bool m_busy = false;
    QString m_callerId;
    bool m_callerKnown = false; // m_callerId is the caller identity
    BindOutcome m_bindOutcome = BindOutcome::None;
    ESME m_bindError = ESME::ESME_ROK;
    bool m_closeWait = false;
    QByteArray m_received; // octets not yet framed into a whole PDU, from m_receivedAt on
    qsizetype m_receivedAt = 0;
    std::vector<QEventLoop *> m_waits;
    QElapsedTimer m_clock;
};
