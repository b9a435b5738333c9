#pragma once

#include "common/CMessage.h"
#include "common/ErrorRecord.h"
#include "workers/common/ConnectionLog.h"
#include "workers/common/ReceivedMessageStore.h"
#include "workers/common/UserNotification.h"
#include "workers/common/WorkerDatabase.h"
#include "workers/common/WorkerFiles.h"

#include <QObject>
#include <QString>

#include <memory>

// What the SMPP and the modem CService share: counters, caller identity,
// account state and AccountError, the error block, the database connection
// with its outage handling, the received-message store and the notification
// rows. Lives on its apartment's thread.
class CServiceBase : public QObject
{
    Q_OBJECT

public:
    explicit CServiceBase(QObject *parent = nullptr);
    ~CServiceBase() override;

    qint32 SendCount() const { return m_sendCount; }
    void setSendCount(qint32 value) { m_sendCount = value; }
    qint32 RecvCount() const { return m_recvCount; }
    void setRecvCount(qint32 value) { m_recvCount = value; }
    qint32 DisconnectCount() const { return m_disconnectCount; }
    void setDisconnectCount(qint32 value) { m_disconnectCount = value; }

    bool AccountError() const { return m_accountError; }
    void setCallerID(const QString &value) { m_callerId = value; }
    qint32 GetProcessID() const { return m_processId; }
    void setProcessId(qint32 id) { m_processId = id; }
    qint16 GetMessageRefNumber();
    qint32 OpenFile(const QString &flName, qint16 NoOfTries) { return m_files.openFile(flName, NoOfTries); }
    QFile *openedFile(qint32 number) const { return m_files.file(number); }

    // The error of the last start call that returned its neutral result.
    ErrorRecord lastError() const { return m_lastError; }
    QString connectionLogPath() const { return m_log.fileName(); }
    WorkerDatabase &database() { return m_db; }
    // For tests: the received-message store, once started.
    ReceivedMessageStore *receivedStore() { return m_store.get(); }

protected:
    // Accepts only the three dialect words; an other one gets the error block
    // naming it and STATE 2.
    bool checkDbType(const QString &word);
    bool SetAccountState(qint32 state);
    // The error block; sets the error flag and AccountError, and stops the
    // connection when stop is set.
    void LogServiceError(const QString &text, const ErrorRecord &error, bool stop);
    virtual void stopFromError() = 0;
    // The database is back and the held writes are written.
    virtual void databaseRestored() {}
    virtual bool sessionUp() const = 0;

    // Stores a received message; false when it was not stored (the caller
    // reports that to its session). Statement errors stop the connection.
    bool storeReceived(const CMessage &message, const QString &errorText);
    // Stores the messages in one transaction; each one's outcome, in order.
    // When one of them fails, they are stored one at a time as above
    // (insertError for a first part or a message of one part, else updateError).
    QList<bool> storeReceivedGroup(const QList<CMessage> &messages, const QString &insertError,
                                   const QString &updateError);
    // Writes the notification row; a held write during an outage.
    WorkerDatabase::Status writeNotification(UserNotification::Kind kind, const QString &rowId,
                                             const QVariant &userId, qint32 accountId, const QString &customId,
                                             const QVariant &agentId);
    // The same row for the current group of state writes.
    WorkerDatabase::Status groupNotification(UserNotification::Kind kind, const QString &rowId,
                                             const QVariant &userId, qint32 accountId, const QString &customId,
                                             const QVariant &agentId);
    // A grouped write failed when its group was written: the error block
    // and a stop unless overridden.
    virtual void groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);
    // A received message that cannot be decoded, before its session refuses
    // or deletes it: one line in the connection log, whatever the logging
    // switch, so that it leaves a trace.
    void logUndecodable(const QString &sender, const QString &reason, const QString &pduHex) const;
    // A received PDU handled although its optional parameters could not all be read.
    void logUnreadableTail(const QString &sender, const QString &reason, const QString &pduHex) const;
    // Ages the parts of long received messages (at most once a minute).
    void sweepParts(bool force = false);
    // The held writes as text for the error block of a stop in an outage.
    QString heldWritesText() const;

    void resetRefCounter() { m_refNumber = 0; }

    // The connection's SMS_ACCOUNT row; an empty set when there is none.
    // Throws ErrorException when the query fails.
    DbResultSet accountRow();
    // A start that failed: keeps its error (masked, source progId when it has
    // none) for the caller and closes the database. Returns 0.
    qint16 failStart(const ErrorRecord &error, const char *progId);
    // The steps every start begins with: the error cleared, the database
    // opened, the account row loaded (LoadAccount), the connection log named,
    // the commands prepared (PrepareCommands) and the DBType checked. false,
    // with the database closed, when the worker does not start; throws
    // ErrorException for failStart.
    bool openAccount(const QString &dbType, const QString &dbConnection, qint32 accountId);
    virtual bool LoadAccount() = 0;
    virtual bool PrepareCommands() = 0;
    virtual QString connectionName() const = 0;
    // The agent list of a start ("0" for none) and the connection log's
    // "started" line that names it.
    void setAgentList(const QVariant &strAgentList);
    void logStarted();

    WorkerDatabase m_db;
    ConnectionLog m_log;
    std::unique_ptr<ReceivedMessageStore> m_store;
    QString m_dbType;
    QString m_dbConnection;
    QString m_callerId;
    qint32 m_accountId = 0;
    qint32 m_sendCount = 0;
    qint32 m_recvCount = 0;
    qint32 m_disconnectCount = 0;
    QString m_agentList = QStringLiteral("0");
    bool m_stopRequested = false;
    bool m_errorFlag = false;
    bool m_accountError = false;
    ErrorRecord m_lastError;

private:
    // One connection-log line about a received PDU: what, the account, the sender when known, why, the PDU.
    void logReceivedPdu(const QString &what, const QString &sender, const QString &reason, const QString &pduHex) const;
    void logMayBeStoredTwice(const CMessage &message);
    void onOutageBegan(const ErrorRecord &error);
    void onOutageEnded();
    void onHeldWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);

    WorkerFiles m_files;
    qint32 m_processId = 0;
    qint16 m_refNumber = 0;
    qint64 m_lastSweepMs = -1;
};
