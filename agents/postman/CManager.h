#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/SqlText.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DbCommand;
class ReconnectingConnection;
class clsUtility;

// The posting manager: queues outgoing messages in SMS_MESSAGE_POOL for a
// keyword processor plug-in ("I") or an outside program ("O"). Single-
// threaded: create, use and release it on one thread; it opens its own
// database connection on that thread. An "I" object posts as its keyword
// processor only when created on a keyword processing worker's thread
// (PostmanHost); anywhere else it makes dummy postings (AGENT_ID and
// ACCOUNT_ID 0). The INF file of "O" agents is a configuration gate, not a
// security check: only its existence is tested.
class CManager : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVAPostman.CManager";
    static constexpr int MaxMessageLength = 450;
    // A posting first checks a connection unused for longer than this.
    static constexpr int ProbeIdleSeconds = 1;

    explicit CManager(QObject *parent = nullptr);
    ~CManager() override;

    // 1 ready, 0 not ready.
    qint32 Init(const QString &AgentType, const QString &LogFilePath = QString(),
                const QString &INFFilePath = QString());

    // 1 queued, -1 rejected (a log line says why), 0 error (an error block).
    qint32 PostMessage(const QString &Recipient, const QString &Message, const QString &Source = QString(),
                       const QString &Custom_ID = QString(), qint32 Flash = 0, qint32 Unicode = 0,
                       const QString &ScheduledDate = QString(), const QString &ScheduledTime = QString(),
                       qint32 AckReqd = 0, qint32 Addr_Ton = -1, qint32 Addr_Npi = -1, qint32 Priority = 0,
                       const QString &SenderAddress = QString());

    QString logFile() const { return m_logFile; }
    bool isInitialised() const { return m_initialised; }
    bool isDummyMode() const { return m_dummyMode; }

    // The two inserts in the three dialects.
    static SqlText immediateInsertText();
    static SqlText scheduledInsertText();

    // "Numeric" of the checks: an optional sign, digits, an optional "."
    // decimal part, blanks around.
    static bool isNumericText(const QString &text);

    // Registers the class for creation by ProgID.
    static void registerClass();

private:
    struct Sender {
        QString id;
        QString sourceAddr;
        QString destTon;
        QString destNpi;
    };

    void progress(const QString &line) const;
    void errorBlock(const ErrorRecord &error, const QString &text) const;
    void reset();
    qint32 failInit();
    bool LoadSenderAddressses();
    QString GetSenderAddress(const QString &id) const;
    QString GetDestTON(const QString &id) const;
    QString DestNPI(const QString &id) const;
    QString lookup(const QString &id, QString Sender::*field, bool zeroWhenBlank, const QString &errorText) const;

    std::unique_ptr<clsUtility> m_util;
    std::unique_ptr<ReconnectingConnection> m_connection;
    std::unique_ptr<DbCommand> m_immediateInsert;
    std::unique_ptr<DbCommand> m_scheduledInsert;
    std::unique_ptr<DbCommand> m_processorList;

    QString m_logFile;
    QString m_infFile;
    QString m_agentType;
    bool m_initialised = false;
    bool m_dummyMode = false;
    qint32 m_systemUserId = 0;
    qint32 m_agentId = 0;
    qint32 m_accountId = 0;
    QHash<QString, QString> m_serviceAccounts;
    std::optional<QList<Sender>> m_senderTable;
};
