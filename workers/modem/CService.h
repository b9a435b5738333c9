#pragma once

#include "common/CMessage.h"
#include "common/ESME.h"
#include "workers/common/CServiceBase.h"

#include <QString>
#include <QVariant>

#include <memory>

class CTimeout;
class DbResultSet;
class Phone;

namespace QOVAPDUThreadMGR {

// QOVAPDUThreadMGR.CService: runs one GSM modem connection (an SMS_ACCOUNT
// row of TYPE "P") on its apartment's thread: sends due rows through the
// modem and stores the messages the modem holds. No reconnection.
class CService : public CServiceBase
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVAPDUThreadMGR.CService";

    explicit CService(QObject *parent = nullptr);
    ~CService() override;

    QString COMPort() const { return m_comPort; }
    qint16 StartPhone(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                      const QVariant &strAgentList = QVariant());
    qint16 StopPhone();
    // The port, or the seven fields joined by ";" with GetInfo; "" when no
    // modem answered or this worker's own session is open.
    QString DetectPhone(const QString &strPortName, const QString &strIMEI, bool GetInfo, qint16 intLatency);
    QVariant UpdateLongMessage(const CMessage &Message);
    void Disconnect() { m_disconnectRequest = true; }
    bool DebugMode() const { return false; }

    // For tests: the modem session (answer time limit).
    Phone &phone() { return *PhoneSession; }

protected:
    void stopFromError() override;
    void databaseRestored() override;
    bool sessionUp() const override { return m_sessionUp; }

private:
    bool LoadAccount() override;
    bool PrepareCommands() override;
    QString connectionName() const override { return m_name; }
    void PhoneSession_OnSessionEstablished(bool Success, ESME ErrCode, const QString &ErrDescript);
    void PhoneSession_OnSessionClosed(bool Success, ESME ErrCode, const QString &ErrDescript);
    void PhoneSession_OnSessionError(ESME ErrCode, const QString &ErrDescript);
    void PhoneSession_OnMessageReceived(const CMessagePtr &Message, bool &Stored);
    void DBPollTimer_Timeout();
    void EnquireLinkTimer_Timeout();
    void SENDMESSAGESFROMDB();
    bool sendRow(const DbResultSet &row);
    void recordTry(const DbResultSet &row, bool accepted, qint32 errorCode, bool refusedNumber);
    void restartTimers();
    void stopTimers();
    void serverLog(const QString &line) const;

    std::unique_ptr<Phone> PhoneSession;
    CTimeout *DBPollTimer;
    CTimeout *EnquireLinkTimer;
    QString m_name, m_portName, m_imei, m_comPort;
    qint32 m_enquireLinkInterval = 0, m_dataPollInterval = 0, m_bindMode = 0;
    qint16 m_latency = 0, m_noOfTry = 0;
    bool m_logging = false;
    bool m_sessionUp = false;
    bool m_disconnectRequest = false;
    bool m_inPass = false;
    bool m_portOpen = false;  // this worker's own session holds the port
    bool m_closeSeen = false;
};

} // namespace QOVAPDUThreadMGR
