#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class QHostInfo;
class QSocketNotifier;

// One non-blocking TCP or UDP socket (ProgID "QOVASMPP34.CSocket") on POSIX
// sockets with QSocketNotifier. Notifications arrive on the owner thread's
// event loop and raise the events synchronously there; nothing blocks.
// Host names are resolved with QHostInfo. Errors raised to the caller are
// ErrorException with a Windows Sockets number, its text and a source such as
// "CSocket.Connect"; asynchronous failures come only as OnError.
class CSocket : public QObject
{
    Q_OBJECT

public:
    enum StateConstants : int32_t {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9,
    };
    enum ProtocolConstants : int32_t {
        sckTCPProtocol = 0,
        sckUDPProtocol = 1,
    };
    enum ErrorConstants : int32_t {
        sckOutOfMemory = 7,
        sckInvalidPropertyValue = 380,
        sckSetNotSupported = 383,
        sckGetNotSupported = 394,
        sckOpCanceled = 10004,
        sckInvalidArgument = 10014,
        sckWouldBlock = 10035,
        sckInProgress = 10036,
        sckAlreadyComplete = 10037,
        sckNotSocket = 10038,
        sckMsgTooBig = 10040,
        sckPortNotSupported = 10043,
        sckAddressInUse = 10048,
        sckAddressNotAvailable = 10049,
        sckNetworkSubsystemFailed = 10050,
        sckNetworkUnreachable = 10051,
        sckNetReset = 10052,
        sckConnectAborted = 10053,
        sckConnectionReset = 10054,
        sckNoBufferSpace = 10055,
        sckAlreadyConnected = 10056,
        sckNotConnected = 10057,
        sckSocketShutdown = 10058,
        sckTimedout = 10060,
        sckConnectionRefused = 10061,
        sckNotInitialized = 10093,
        sckHostNotFound = 11001,
        sckHostNotFoundTryAgain = 11002,
        sckNonRecoverableError = 11003,
        sckNoData = 11004,
        sckBadState = 40006,
        sckInvalidArg = 40014,
        sckSuccess = 40017,
        sckUnsupported = 40018,
        sckInvalidOp = 40020,
        sckOutOfRange = 40021,
        sckWrongProtocol = 40026,
    };

    // Type codes of GetData and PeekData (variant type numbers).
    enum DataType : int32_t {
        vbInteger = 2, vbLong = 3, vbSingle = 4, vbDouble = 5, vbCurrency = 6, vbDate = 7,
        vbString = 8, vbBoolean = 11, vbByte = 17, vbByteArray = 8209,
    };

    // The largest datagram one UDP receive takes.
    static constexpr int32_t MaxDatagram = 65507;

    explicit CSocket(QObject *parent = nullptr);
    // Closes the socket (and any adopted earlier one) without an event.
    ~CSocket() override;

    // Values become bytes by type: qint16 2, qint32 4, float 4, double 8,
    // qint64 8 (the currency image), QDateTime 8 (the date as days since
    // 30 Dec 1899), QString its Windows-1252 bytes, bool 2 (FFFF / 0000),
    // quint8 1, QByteArray its bytes; multi-byte values little-endian. An
    // empty value sends and raises nothing. Appends to a tail not yet taken.
    void SendData(const QVariant &varData);
    // Take (GetData) or copy (PeekData) up to maxLen bytes (0 or none: all)
    // as the type code varType (none: text). An empty buffer leaves varData.
    void PeekData(QVariant &varData, const QVariant &varType = QVariant(), const QVariant &maxLen = QVariant());
    void GetData(QVariant &varData, const QVariant &varType = QVariant(), const QVariant &maxLen = QVariant());
    void Listen();
    void Connect(const QVariant &strRemoteHost = QVariant(), const QVariant &lngRemotePort = QVariant());
    // Half-closes a connected socket (the close completes with OnClose);
    // destroys the socket in any other state. Raises nothing.
    void CloseSocket();
    void Bind(int32_t lngLocalPort = 0, const QString &strLocalIP = QString());
    void Accept(int32_t requestID);

    StateConstants State() const { return m_state; }
    int32_t SocketHandle() const { return m_handle; }
    int32_t RemotePort() const { return m_remotePort; }
    void setRemotePort(int32_t port) { m_remotePort = port; }
    QString RemoteHostIP() const { return m_remoteHostIP; }
    QString RemoteHost() const { return m_remoteHost; }
    void setRemoteHost(const QString &host);
    ProtocolConstants Protocol() const { return m_protocol; }
    void setProtocol(ProtocolConstants protocol);
    int32_t LocalPort() const { return m_localPort; }
    void setLocalPort(int32_t port) { m_localPort = port; }
    QString LocalIP() const { return m_localIP; }
    QString LocalHostName() const { return m_localHostName; }
    int32_t BytesReceived() const { return m_bytesReceived; }

    // A new non-blocking socket of the current protocol, or -1. Does not
    // store the handle.
    int32_t vbSocket();
    // Closes the socket now (no event); the receive buffer is emptied and
    // the send buffer's untaken tail discarded. State is left to the caller.
    void DestroySocket();

signals:
    void OnClose();
    void OnConnect();
    void OnConnectionRequest(int32_t requestID);
    void OnDataArrival(int32_t bytesTotal);
    void OnError(int16_t Number, QString &Description, int32_t Scode, const QString &Source,
                 const QString &HelpFile, int32_t HelpContext, bool &CancelDisplay);
    void OnSendComplete();
    void OnSendProgress(int32_t bytesSent, int32_t bytesRemaining);

private:
    void releaseNotifiers();
    enum class AfterResolution { Connect, Send };

    bool EnsureSocket();
    void ReadBufferSizes();
    int32_t RecvToBuffer();
    void ReadReceiveBuffer(QVariant &varData, bool peek, const QVariant &varType, const QVariant &maxLen);
    void FlushSendBuffer();

    // Notification handlers, each a boundary: nothing thrown leaves them.
    void onReadable();
    void onWritable();
    void postedWrite(quint64 generation);
    void notifyError(int32_t winsockCode);
    void handleClose();
    void connectCompleted();
    void hostResolved(const QHostInfo &info);
    void startConnect(bool fromResolution);
    void raiseError(int32_t code, const QString &source);
    void watchWrite(bool on);
    void lookUpLocalName();

    int32_t m_handle = -1;
    StateConstants m_state = sckClosed;
    ProtocolConstants m_protocol = sckTCPProtocol;
    QString m_remoteHost;
    QString m_remoteHostIP;
    int32_t m_remotePort = 0;
    QString m_localIP;
    int32_t m_localPort = 0;
    QString m_localHostName;
    int32_t m_bytesReceived = 0;
    int m_pendingLookup = 0;
    int m_localNameLookup = 0;
    AfterResolution m_afterResolution = AfterResolution::Connect;
    bool m_bound = false;
    bool m_broadcast = false;

    QByteArray m_sendBuffer;
    QByteArray m_receiveBuffer;
    bool m_sending = false;
    int32_t m_receiveSize = 0;

    QSocketNotifier *m_readNotifier = nullptr;  // child; dropped with the socket
    QSocketNotifier *m_writeNotifier = nullptr; // child
    quint64 m_generation = 0; // counts sockets, so a late posted write finds its own
    quint64 m_postedGeneration = 0; // m_generation while a posted write is queued for it
    QByteArray m_readChunk; // the receive call's area, kept between reads
    std::vector<int> m_adopted; // sockets held before an Accept, closed when the object goes
};
