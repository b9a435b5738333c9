#pragma once

#include "common/CMessage.h"
#include "common/ESME.h"
#include "smpp/session/CSession.h"
#include "workers/common/CServiceBase.h"
#include "workers/common/PartStateTracker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

class CTimeout;
class QTimer;
class DbResultSet;

namespace QOVASMPP34ThreadMGR {

// QOVASMPP34ThreadMGR.CService: runs one SMPP connection (an SMS_ACCOUNT row
// of TYPE "S") from start to stop on its apartment's thread: binds, polls the
// outgoing queue, records submit results and receipts, stores what arrives.
class CService : public CServiceBase
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVASMPP34ThreadMGR.CService";
    // MAX_MESSAGES 0: no throttle and this many rows a pass. A pass ends by
    // committing every state before the next select, which the send loop
    // waits for: the larger the pass, the rarer that wait.
    static constexpr qint32 UnthrottledBatch = 5000;
    // Received messages are stored in one transaction, and answered after
    // its commit, once this many have arrived or once those that arrived
    // together are handled (a timer of 0 ms: the event loop's next turn).
    // A longer wait stalls an SMSC whose socket holds its next deliver_sm
    // back until the previous one is acknowledged.
    static constexpr int ReceiveGroupMessages = 100;
    static constexpr int ReceiveGroupMs = 0;

    explicit CService(QObject *parent = nullptr);
    ~CService() override;

    // 1 started (bound, STATE 1), 0 not started; the reason of an error that
    // reached the caller is in lastError().
    qint16 StartSMPP(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                     const QVariant &strAgentList = QVariant());
    // Idempotent, safe in every state; always 1.
    qint16 StopSMPP();
    void setCallerID(const QVariant &value) { CServiceBase::setCallerID(value.toString()); }

    // For tests: rows whose submit response is still outstanding on the session.
    qsizetype outstandingRows() const { return m_outstanding.size(); }
    // For tests: rows whose part states are held for events still to come.
    qsizetype heldRows() const { return m_parts.size(); }
    bool sessionIsUp() const { return m_sessionUp; }
    // For tests: the SMPP session (its events can be raised by a test).
    CSession &session() { return *MySession; }

protected:
    void stopFromError() override;
    void databaseRestored() override;
    bool sessionUp() const override { return m_sessionUp; }
    void groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error) override;

private:
    struct Settings {
        QString name, smscIp, smscPort, systemId, password, systemType, addressRange, sourceAddr;
        qint32 bindMode = 0, interfaceVersion = 0x34, addrTon = 0, addrNpi = 0;
        qint16 bindTimeout = 15;
        qint32 messageLength = 160, dataPollInterval = 0, enquireLinkInterval = 0;
        bool logging = false;
        qint32 retryCount = 0, retryInterval = 0, maxMessages = 0, usePayloadTlv = 0;
        qint16 noOfTry = 0;
        qint32 batchSize = 0;
    };

    bool LoadAccount() override;
    bool PrepareCommands() override;
    QString connectionName() const override { return m_set.name; }
    qint16 ConnectSession();

    void MySession_OnSessionEstablished(bool Success, ESME ErrCode, const QString &ErrDescript);
    void MySession_OnSessionClosed();
    void MySession_OnSessionError(ESME ErrCode, const QString &ErrDescript);
    void MySession_OnMessageReceived(const CMessagePtr &Message, bool &stored);
    void MySession_OnMessageStateChanged(const CMessagePtr &Message);
    void MySession_OnReceiptWaitEnded(const CMessagePtr &Message);
    // Stores the received group and answers its deliver_sm in arrival order.
    void storeReceiveGroup();
    void DBPollTimer_Timeout();
    void EnquireLinkTimer_Timeout();
    void AutoReconnectTimer_Timeout();

    void SENDMESSAGESFROMDB();
    // false when the pass must end after this row
    bool sendRow(const DbResultSet &row);
    void failPoisonRow(const DbResultSet &row, const QString &column);
    void UPDATEMESSAGESTATE(const CMessage &Message);
    // Waits until more than 1000 / MAX_MESSAGES ms have passed since `sent`.
    void throttle(const QElapsedTimer &sent);
    // After a submit: while SendWindow submits wait for their response, the
    // event loop runs until one comes (or the pass may not go on).
    void waitForWindow();
    bool passMayGoOn() const { return !m_stopRequested && m_sessionUp; }
    void restartTimers();
    void stopPollAndLink();

    std::unique_ptr<CSession> MySession;
    CTimeout *DBPollTimer;
    CTimeout *EnquireLinkTimer;
    CTimeout *AutoReconnectTimer;
    Settings m_set;
    bool m_sessionUp = false;
    bool m_running = false;
    bool m_closeSeen = false;
    bool m_inPass = false;
    qint32 m_reconnectCount = 0;
    PartStateTracker m_parts;
    QHash<QString, int> m_outstanding; // row id -> submit responses still to come
    // Rows with a state event since the pass's select: their row in the
    // result set is stale (a response that came inside a yield must not make
    // the row look unsent).
    QSet<QString> m_changedSinceSelect;
    QList<CMessage> m_received;                   // the receive group, in arrival order
    QList<CSession::HeldAnswer> m_receivedAnswers; // their deliver_sm
    QTimer *ReceiveGroupTimer;
};

} // namespace QOVASMPP34ThreadMGR
