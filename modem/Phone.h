#pragma once

#include "common/CMessage.h"
#include "common/ESME.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class PortHandler;
class PDUToString;
struct SMS_DELIVER;

// QOVAPDU.Phone: one session with one GSM modem on one serial port, driven
// with AT commands in PDU mode. Every member is synchronous and pumps no
// events; the events are raised on the caller's thread inside the member
// that raises them (connect them directly). Members work only for a caller
// whose CallerID is the system's caller identity.
class Phone : public QObject
{
    Q_OBJECT
public:
    static constexpr auto ProgID = "QOVAPDU.Phone";

    enum PHONE_INFO : int32_t {
        Make = 1,
        Model = 2,
        SW_version = 3,
        IMEI = 4,
        MemorySupport = 5,
        MemoryStatus = 6,
    };
    Q_ENUM(PHONE_INFO)

    enum DataCodingTypes : int32_t {
        GSMDefaultAlphabet = 0,
        OctetUnspecifiedA = 4,
        UCS2 = 8,
        GSMFlashSMS = 24,
    };
    Q_ENUM(DataCodingTypes)

    // How long an exchange waits for its final answer.
    static constexpr int DefaultAnswerTimeLimitMs = 30000;

    explicit Phone(QObject *parent = nullptr);
    ~Phone() override;

    // Finds the port ("V": a search of the port list by IMEI, exact; any
    // other type: PortName, accepted when its IMEI reply contains Device_IMEI
    // ignoring case) and prepares the modem. The accepted port's name, or "".
    QString CreateSession(const QString &PortType, const QString &PortName, bool SessionLog, bool PortTest,
                          const QString &Device_IMEI, int16_t ReadDelay);
    // 0 closed (or nothing was open), -1 the close failed, 1 refused caller.
    int16_t CloseSession(bool PortTest);
    // 1 sent (the modem answered "OK"), 0 not sent. Only KavriMessageID (in
    // the log), Latency_Adjustment_Factor, Dest_Number, DataCoding,
    // ShortMessage and the concatenation values are used.
    int16_t SendMessage(const QString &KavriMessageID, const QString &KavriUserID, int32_t KavriTries,
                        const QString &KavriCustomID, const QString &KavriAgentID, int32_t Source_TypeOfNumber,
                        int16_t Latency_Adjustment_Factor, const QString &Source_Number,
                        int32_t Dest_TypeOfNumber, int32_t Dest_NumericPlan, const QString &Dest_Number,
                        int32_t PriorityFlag, const QString &ScheduleDeliveryTime, int32_t Registered,
                        DataCodingTypes DataCoding, int16_t CannedMessageID, const QString &ShortMessage,
                        int16_t m_sar_msg_ref_num = 0, int16_t m_sar_total_segments = 0,
                        int16_t m_sar_segment_seqnum = 0);
    // Lists the stored messages and raises each received one as
    // OnMessageReceived; a message leaves the modem only once its handler
    // reported it stored. Always an empty value.
    QVariant ReceiveSMS();
    // The fact asked for; "" for a failed write or an InfoType outside 1-6.
    QString GetInfo(PHONE_INFO InfoType);
    // True when the modem answered "AT" with "OK" in time.
    bool SendEnquireLink();

    QString LogFileName() const;
    void setLogFileName(const QString &vNewValue);
    int16_t ConnectionTimeout() const;
    void setConnectionTimeout(int16_t vNewValue);
    bool Busy() const;
    void setCallerID(const QString &vNewValue);

    // Shortens the wait for a final answer in tests.
    void setAnswerTimeLimit(int milliseconds) { m_answerTimeLimitMs = milliseconds; }

signals:
    void OnSessionEstablished(bool Success, ESME ErrCode, const QString &ErrDescript);
    void OnSessionClosed(bool Success, ESME ErrCode, const QString &ErrDescript);
    void OnMessageStateChanged(const CMessagePtr &Message); // never raised: a send completes in SendMessage
    // The handler sets Stored to true once the message is safely stored; it
    // starts false, and a message not stored stays in the modem.
    void OnMessageReceived(const CMessagePtr &Message, bool &Stored);
    // A listed message that cannot be decoded or whose time stamp cannot be
    // read, raised before it is deleted whatever the log's switch: the sender
    // when it was read, why, and the whole PDU as listed.
    void OnMessageUndecodable(const QString &Sender, const QString &Reason, const QString &Pdu);
    void OnSessionError(ESME ErrCode, const QString &ErrDescript);

private:
    bool refused() const;
    PortHandler &port();
    void log(const QString &line) const;
    bool writeCommand(const QString &text);
    bool waitForFinalAnswer(QString &reply);
    bool probe(const QString &portName, const QString &imei, bool exact);
    QString readInfo(PHONE_INFO InfoType);
    int DeleteSMS(int index);
    CMessagePtr messageOf(const PDUToString &decoder, const SMS_DELIVER &record) const;
    void receive();

    std::unique_ptr<PortHandler> m_port;
    QString m_portType;
    QString m_portName;
    bool m_sessionLog = false;
    int16_t m_readDelay = 0;
    bool m_portOpen = false;
    bool m_busy = false;
    int16_t m_connectionTimeout = 0;
    QString m_callerId;
    int m_answerTimeLimitMs = DefaultAnswerTimeLimitMs;
    // Messages stored by their handler whose delete failed ("index:PDU"):
    // only the delete is retried on the next listing.
    QSet<QString> m_storedNotDeleted;
};
