#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

// The independent SMSC of the tests (testing/smscpeer/peer.js) in a child process on a free
// loopback port. Events and commands are the JSON lines documented at the top of peer.js.
// Use it on one thread; the waits pump that thread's event loop, so a client living on the
// same thread keeps working while the test waits.
class SmscPeer
{
public:
    struct Options
    {
        QString systemId;   // empty: every bind is accepted
        QString password;
        QString messageIds = QStringLiteral("sequential"); // or "random"
    };

    using Predicate = std::function<bool(const QJsonObject &)>;

    static constexpr int DefaultTimeoutMs = 5000;

    SmscPeer();
    explicit SmscPeer(const Options &options);
    ~SmscPeer();
    SmscPeer(const SmscPeer &) = delete;
    SmscPeer &operator=(const SmscPeer &) = delete;

    // node on PATH and the npm package installed; otherwise unavailableReason() says what is missing.
    static bool available();
    static QString unavailableReason();

    // Starts the script and waits for its "listening" line.
    bool start(int timeoutMs = 10000);
    bool isRunning() const;
    QString errorString() const { return m_error; }
    QString stderrText() const { return QString::fromUtf8(m_stderr); }
    quint16 port() const { return m_port; }

    // Everything read from the peer up to the last pump of the event loop.
    QList<QJsonObject> events() const { return m_events; }
    qsizetype eventCount() const { return m_events.size(); }
    // Received PDUs ("pdu" events), optionally of one command.
    QList<QJsonObject> pdus(const QString &command = {}) const;

    // First event from index `from` on that matches, waiting up to timeoutMs for it.
    std::optional<QJsonObject> waitForEvent(const Predicate &predicate,
                                            int timeoutMs = DefaultTimeoutMs, qsizetype from = 0);
    std::optional<QJsonObject> waitForPdu(const QString &command,
                                          int timeoutMs = DefaultTimeoutMs, qsizetype from = 0);

    // Sends one command (an "id" is added) and returns its ack; on time-out an ack with
    // "ok" false and an "error" text.
    QJsonObject command(QJsonObject cmd, int timeoutMs = DefaultTimeoutMs);

    // Helpers over command(). Session 0 means the peer's default (the latest bound one).
    // Those that send a PDU return its sequence number, or -1 when the peer refused.
    int sendDeliverSm(const QJsonObject &fields, const QByteArray &shortMessage,
                      const QJsonObject &tlvs = {}, int session = 0);
    int sendReceipt(const QString &messageId, const QString &stat = QStringLiteral("DELIVRD"),
                    const QString &err = QStringLiteral("000"), const QJsonObject &extra = {},
                    int session = 0);
    int sendEnquireLink(int session = 0);
    int sendUnbind(int session = 0);
    bool dropSession(int session = 0, bool reset = false);
    // The next `count` submit_sm (all when count <= 0) are answered with this status.
    bool setSubmitStatus(quint32 status, int count = 0);
    bool setSubmitDelay(int ms);
    // Binds answered with this status whatever the credentials (0: normal checks).
    bool setBindStatus(quint32 status);
    // Requests of these commands ("*" for all) get no answer; an empty list answers all.
    bool setUnanswered(const QStringList &commands);

    // Any knobs of the "set" command at once ({"bind_delay_ms": 500, ...}).
    bool set(const QJsonObject &knobs);

    // The "counts" command. Not kept by a quiet peer: answered submits per
    // short message (its octets as Latin-1 text) and per destination,
    // refused ones included.
    struct Counts
    {
        bool ok = false;
        qint64 submits = 0;
        qint64 accepted = 0;
        QHash<QString, int> byText;
        QHash<QString, int> byDestination;
    };
    Counts counts();
    // Octets written to the session as they are; split cuts them into parts
    // written pauseMs apart.
    bool sendRaw(const QByteArray &octets, const QList<int> &split = {}, int pauseMs = 20,
                 int session = 0);
    // The octets of a PDU built by the peer ({"command": "data_sm", "fields": ...}).
    QByteArray encode(const QJsonObject &pdu);
    // Sends a PDU built by the peer; its sequence number or -1.
    int sendPdu(const QJsonObject &pdu, int session = 0);

    // Hex text for octet values in commands (short_message, TLVs).
    static QString hex(const QByteArray &octets);

private:
    void readOutput();
    int sequenceOf(const QJsonObject &ack) const;

    Options m_options;
    std::unique_ptr<QProcess> m_process;
    QList<QJsonObject> m_events;
    QByteArray m_stderr;
    QString m_error;
    quint16 m_port = 0;
    int m_nextCommandId = 1;
};
