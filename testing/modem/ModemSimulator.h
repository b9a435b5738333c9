#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

// A GSM modem on a pseudo-terminal for tests. The simulator owns the master
// side and serves it on its own thread; it keeps a descriptor of the slave
// open, so the pty survives a client closing and reopening the port. The
// client opens portPath() (a /dev/pts/N). It speaks the AT dialogue of a
// modem in PDU mode and records what it was sent. Every knob may be changed
// while it runs.
class ModemSimulator
{
public:
    // The kinds of command the knobs address.
    enum class Kind { Attention, PduMode, Storage, Identity, Send, List, Delete, Other, Count };

    struct StoredMessage {
        int index = 0;
        int status = 0;    // 0 unread, 1 read, 2 unsent, 3 sent
        QByteArray pdu;    // as listed; need not be valid
        int length = -1;   // announced TPDU length; -1 computes it from the PDU
    };
    struct Submission {
        int announcedLength = 0;
        QByteArray pdu;
    };

    ModemSimulator();
    ~ModemSimulator();
    ModemSimulator(const ModemSimulator &) = delete;
    ModemSimulator &operator=(const ModemSimulator &) = delete;

    // Opens the pty and starts serving; false (with errorString) when the
    // machine gives no pty.
    bool start();
    void stop();
    QString portPath() const { return m_slavePath; }
    QString errorString() const { return m_error; }

    // Knobs.
    void setEcho(bool on);
    void setSilent(bool on);                     // answers nothing at all
    void setSilent(Kind kind, bool on);          // answers nothing to this kind
    void setReplyDelay(Kind kind, int milliseconds);
    void setReplyDelay(int milliseconds);        // every kind
    void setReplyPieces(int bytesPerPiece, int pauseMilliseconds); // 0: in one piece
    void failNextSends(int count, const QByteArray &errorLine = "ERROR");
    void failSendsTo(const QString &number, const QByteArray &errorLine = "ERROR");
    void setListError(const QByteArray &errorLine);   // empty: none
    void setDeleteError(const QByteArray &errorLine); // empty: none
    void failNextDeletes(int count, const QByteArray &errorLine = "ERROR");
    // One extra "OK" line this long after each reply to this kind.
    void setStaleOk(Kind kind, int milliseconds);
    void clearStaleOk();
    void setMessages(const QList<StoredMessage> &messages);
    void addMessage(const StoredMessage &message);
    void setImei(const QByteArray &imei);
    void setMake(const QByteArray &make);
    void setModel(const QByteArray &model);
    void setRevision(const QByteArray &revision);
    void setStorageReply(const QByteArray &cpmsFields); // after "+CPMS: "
    static QByteArray sixFieldStorage();

    // Records.
    QList<QByteArray> commands() const;        // each command line, without its CR
    QByteArray received() const;               // every byte the client wrote
    QList<Submission> submissions() const;
    QList<int> deletes() const;
    QList<StoredMessage> messages() const;
    QByteArray chosenStorage() const;          // the argument of the last AT+CPMS=
    void clearRecords();

    // The TPDU length of a PDU with its SMSC part; -1 when it is not hex.
    static int tpduLength(const QByteArray &pdu);
    // The destination digits of an SMS-SUBMIT PDU; empty when unreadable.
    static QString submitDestination(const QByteArray &pdu);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        QByteArray bytes;
    };

    void run();
    void handleInput(const QByteArray &bytes);
    void handleCommand(const QByteArray &line);
    void handlePdu(const QByteArray &pdu);
    void reply(Kind kind, const QByteArray &text);
    void schedule(int delayMs, const QByteArray &bytes);
    static Kind kindOf(const QByteArray &upper);

    mutable std::mutex m_mutex;
    int m_master = -1;
    int m_slave = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    QString m_slavePath;
    QString m_error;
    std::thread m_thread;
    std::atomic<bool> m_running{false};

    // Guarded by m_mutex.
    bool m_echo = true;
    bool m_silent = false;
    bool m_silentKind[int(Kind::Count)] = {};
    int m_delay[int(Kind::Count)] = {};
    int m_pieceBytes = 0;
    int m_piecePause = 0;
    int m_failSends = 0;
    QByteArray m_failSendsError;
    QMap<QString, QByteArray> m_failNumbers;
    QByteArray m_listError;
    QByteArray m_deleteError;
    int m_failDeletes = 0;
    QByteArray m_failDeletesError;
    int m_staleOk[int(Kind::Count)] = {};
    QList<StoredMessage> m_messages;
    QByteArray m_imei = "356938035643809";
    QByteArray m_make = "SIMCOM_Ltd";
    QByteArray m_model = "SIMCOM_SIM800";
    QByteArray m_revision = "Revision:1418B04SIM800C24";
    QByteArray m_storage = "\"SM\",3,30,\"SM\",3,30,\"SM\",3,30";
    QByteArray m_chosenStorage;
    QList<QByteArray> m_commands;
    QByteArray m_received;
    QList<Submission> m_submissions;
    QList<int> m_deletes;
    int m_nextReference = 1;

    // Serving thread only.
    QByteArray m_line;
    bool m_inPdu = false;
    int m_announced = 0;
    QByteArray m_pdu;
    std::deque<Pending> m_pending;
};
