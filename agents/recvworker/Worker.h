#pragma once

#include "agents/recvworker/RecvThreadObject.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class CTimeout;
class IAgentPlugin;
class MessageClaim;

// The keyword processing worker: hosts one keyword processor's plug-in on its
// own thread (a WorkerHost apartment) and calls its ProcMain for one message
// at a time, 5 seconds after Process. ProcessComplete reaches the manager
// queued on the manager's thread.
class Worker : public RecvThreadObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVARecvThreadWKR.Worker";

    explicit Worker(QObject *parent = nullptr);
    ~Worker() override;

    // 1 ready, 0 not.
    qint32 Init(const QString &ProgID);
    // 1 accepted, 0 not. The claim, when given, lets the manager learn
    // whether ProcMain started without calling in here.
    qint32 Process(const QString &pMessageID, const QString &pMessageFrom, const QString &pMessageText,
                   const QString &pMessageSource, std::shared_ptr<MessageClaim> claim = nullptr);

    bool isReady() const { return m_ready; }
    QString progId() const { return m_progId; }

    // A plug-in result as a 32-bit whole number: integers as they are, texts
    // that read as a number rounded; empty or nothing gives 0. Any other
    // text is a type mismatch (thrown as ErrorException).
    static qint32 resultToLong(const QVariant &result);

    // The default log file of a ProgID: the program folder, the ProgID with
    // "." replaced by "_", ".log".
    static QString defaultLogFile(const QString &progId);

    static void registerClass();

signals:
    void ProcessComplete(const QString &MessageID, bool Success);

private slots:
    void objTimer_Timeout();

private:
    CTimeout *m_timer; // child
    std::unique_ptr<QObject> m_pluginObject;
    IAgentPlugin *m_plugin = nullptr; // interface of m_pluginObject

    QString m_progId;
    bool m_ready = false;

    QString m_messageId;
    QString m_from;
    QString m_text;
    QString m_source;
    std::shared_ptr<MessageClaim> m_claim;
};
