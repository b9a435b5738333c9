#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class Apartment;
class ServerHost;

namespace QOVAMessageProcessor {

// The message processor ("QOVAMessageProcessor.CManager"): started with
// StartManager, polled for Status and GetData, stopped with StopManager.
// The processor runs on one apartment thread of the "QOVAMessageProcessor"
// host; every member waits for that thread (between two rows of a pass at
// most), except Status, which never waits.
class CManager : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVAMessageProcessor.CManager";
    static constexpr auto ProgramName = "QOVAMessageProcessor";

    explicit CManager(QObject *parent = nullptr);
    // Releases the processor (poll timer and data, not the managers: stop first).
    ~CManager() override;

    // 1 started, -1 failed or refused, 0 after a trapped error.
    qint16 StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                        const QString &DBConStr, const QString &LogFilePath = QString());
    // Always 0; the outcome is read through Status.
    qint16 StopManager();
    // 1 running, 0 stopped, -1 failed or refused.
    qint16 Status() const;
    // "<USERS>..</USERS><ACCOUNTS>..</ACCOUNTS><SERVICES>..</SERVICES><RULES>..</RULES>",
    // the ids loaded at the last start; "" unless running.
    QString GetData();
    qint32 GetProcessID() const;

    // The processor's apartment (its object is a ProcessorEngine).
    Apartment *apartment() const { return m_apartment.get(); }

    // The running host; a new one after the previous one was ended.
    static std::shared_ptr<ServerHost> serverHost();
    // Makes the class creatable by its ProgID.
    static bool registerClass();

private:
    std::shared_ptr<ServerHost> m_host;
    std::shared_ptr<Apartment> m_apartment;
    std::shared_ptr<std::atomic<qint16>> m_status;
};

} // namespace QOVAMessageProcessor
