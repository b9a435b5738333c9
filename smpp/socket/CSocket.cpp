#include "smpp/socket/CSocket.h"

#include "common/ErrorRecord.h"
#include "common/Windows1252.h"
#include "smpp/socket/MSocketSupport.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimeZone>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString BadStateText =
    QStringLiteral("Wrong protocol or connection state for the requested transaction or request.");

[[noreturn]] void raise(int32_t code, const QString &source)
{
    throw ErrorException(code, MSocketSupport::WinsockErrorText(code), source);
}

[[noreturn]] void raiseErrno(int err, const QString &source)
{
    ErrorRecord record{MSocketSupport::winsockError(err), {}, err, source};
    record.description = MSocketSupport::WinsockErrorText(record.number);
    throw ErrorException(record);
}

bool isDottedAddress(const QString &text)
{
    in_addr addr{};
    return inet_pton(AF_INET, text.toLatin1().constData(), &addr) == 1;
}

sockaddr_in ipv4(const QString &ip, int32_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(MSocketSupport::UnsignedToInteger(port)));
    if (!ip.isEmpty())
        inet_pton(AF_INET, ip.toLatin1().constData(), &sa.sin_addr);
    return sa;
}

QString dotted(const sockaddr_in &sa)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

int32_t portOf(const sockaddr_in &sa)
{
    return MSocketSupport::IntegerToUnsigned(int16_t(ntohs(sa.sin_port)));
}

template <typename T>
QByteArray image(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T)); // little-endian on every target we build
    return bytes;
}

template <typename T>
T fromImage(const QByteArray &bytes)
{
    T value{};
    std::memcpy(&value, bytes.constData(), sizeof(T));
    return value;
}

// The date form of dates: days since 30 December 1899, the fraction the time of day.
const QDateTime DateEpoch(QDate(1899, 12, 30), QTime(0, 0));

double dateValue(const QDateTime &when)
{
    const QDateTime local = when.toLocalTime();
    const qint64 days = DateEpoch.date().daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime dateFromValue(double value)
{
    const qint64 days = qint64(value);
    const double fraction = value >= 0 ? value - days : days - value;
    return QDateTime(DateEpoch.date().addDays(days),
                     QTime::fromMSecsSinceStartOfDay(int(qRound64(fraction * 86400000.0) % 86400000)));
}

} // namespace

CSocket::CSocket(QObject *parent) : QObject(parent) {}

CSocket::~CSocket()
{
    if (m_pendingLookup)
        QHostInfo::abortHostLookup(m_pendingLookup);
    if (m_localNameLookup)
        QHostInfo::abortHostLookup(m_localNameLookup);
    DestroySocket();
    for (int fd : m_adopted)
        ::close(fd);
}

int32_t CSocket::vbSocket()
{
    const int type = m_protocol == sckUDPProtocol ? SOCK_DGRAM : SOCK_STREAM;
    const int proto = m_protocol == sckUDPProtocol ? IPPROTO_UDP : IPPROTO_TCP;
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, proto);
    return fd < 0 ? -1 : fd;
}

bool CSocket::EnsureSocket()
{
    if (m_handle != -1)
        return true;
    const int fd = vbSocket();
    if (fd < 0)
        return false;
    m_handle = fd;
    ++m_generation;
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &CSocket::onReadable);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &CSocket::onWritable);
    ReadBufferSizes();
    return true;
}

void CSocket::ReadBufferSizes()
{
    if (m_protocol == sckUDPProtocol) {
        m_receiveSize = MaxDatagram;
        return;
    }
    int size = 0;
    socklen_t len = sizeof size;
    m_receiveSize = ::getsockopt(m_handle, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0 && size > 0 ? size : 65536;
}

void CSocket::watchWrite(bool on)
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(on);
}

void CSocket::releaseNotifiers()
{
    // The notifiers may be the ones whose signal is running: disable now, delete later.
    for (QSocketNotifier *n : {m_readNotifier, m_writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->disconnect(this);
            n->deleteLater();
        }
    }
    m_readNotifier = m_writeNotifier = nullptr;
}

void CSocket::DestroySocket()
{
    m_receiveBuffer.clear();
    m_sendBuffer.clear();
    m_sending = false;
    if (m_handle == -1)
        return;
    releaseNotifiers();
    ::close(m_handle);
    m_handle = -1;
    m_bound = false;
    m_broadcast = false;
}

void CSocket::setProtocol(ProtocolConstants protocol)
{
    if (m_handle == -1)
        m_protocol = protocol;
}

void CSocket::setRemoteHost(const QString &host)
{
    m_remoteHost = host;
    if (host.isEmpty() || !isDottedAddress(host))
        return;
    m_remoteHostIP = host;
    if (m_protocol != sckUDPProtocol || !EnsureSocket())
        return;
    const bool wantBroadcast = host.endsWith(QLatin1String(".255"));
    if (wantBroadcast == m_broadcast)
        return;
    const int on = wantBroadcast ? 1 : 0;
    if (::setsockopt(m_handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        raiseErrno(errno, QStringLiteral("CSocket.RemoteHost"));
    m_broadcast = wantBroadcast;
}

void CSocket::Connect(const QVariant &strRemoteHost, const QVariant &lngRemotePort)
{
    try {
        if (!EnsureSocket())
            return;
        if (strRemoteHost.isValid() && !strRemoteHost.toString().isEmpty())
            m_remoteHost = strRemoteHost.toString();
        if (lngRemotePort.isValid()) {
            bool numeric = false;
            const qlonglong port = lngRemotePort.toLongLong(&numeric);
            if (numeric) {
                if (port < INT32_MIN || port > INT32_MAX)
                    throw ErrorException(6, QStringLiteral("Overflow"));
                m_remotePort = int32_t(port);
            }
        }
        if (m_remoteHost.isEmpty())
            raise(10049, QStringLiteral("CSocket.Connect"));
        m_afterResolution = AfterResolution::Connect;
        if (!isDottedAddress(m_remoteHost)) {
            m_state = sckResolvingHost;
            if (m_pendingLookup)
                QHostInfo::abortHostLookup(m_pendingLookup);
            m_pendingLookup = QHostInfo::lookupHost(m_remoteHost, this, &CSocket::hostResolved);
            return;
        }
        m_remoteHostIP = m_remoteHost;
        // Linux reports a finished non-blocking connect once more as success.
        if (m_state == sckConnected || m_state == sckClosing)
            raise(10056, QStringLiteral("CSocket.Connect"));
        if (m_state == sckConnecting)
            raise(10037, QStringLiteral("CSocket.Connect"));
        startConnect(false);
    } catch (const ErrorException &e) {
        if (e.record().source == u"CSocket.Connect")
            throw;
        ErrorRecord record = e.record();
        record.source = QStringLiteral("CSocket.CSocket.Connect");
        throw ErrorException(record);
    }
}

// The connect call of Connect and of a finished resolution. Failures that a
// non-blocking connect may report at once but normally reports later (a
// refusing loopback port) come as the notification they stand for.
void CSocket::startConnect(bool fromResolution)
{
    const sockaddr_in sa = ipv4(m_remoteHostIP, m_remotePort);
    if (::connect(m_handle, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 || errno == EINPROGRESS) {
        m_state = sckConnecting;
        watchWrite(true); // writable = connect finished, either way
        return;
    }
    const int err = errno;
    switch (err) {
    case ECONNREFUSED: case ETIMEDOUT: case ENETUNREACH: case EHOSTUNREACH: case ECONNRESET: {
        m_state = sckConnecting;
        const quint64 generation = m_generation;
        const int32_t code = MSocketSupport::winsockError(err);
        QMetaObject::invokeMethod(this, [this, generation, code] {
            if (generation == m_generation && m_handle != -1)
                notifyError(code);
        }, Qt::QueuedConnection);
        return;
    }
    default:
        break;
    }
    if (fromResolution) {
        raiseError(MSocketSupport::winsockError(err), QStringLiteral("CSocket.PostGetHostEvent"));
        return;
    }
    raiseErrno(err, QStringLiteral("CSocket.Connect"));
}

void CSocket::hostResolved(const QHostInfo &info)
{
    try {
        if (info.lookupId() != m_pendingLookup)
            return; // an earlier resolution of this object
        m_pendingLookup = 0;
        QString ip;
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                ip = address.toString();
                break;
            }
        }
        if (info.error() != QHostInfo::NoError || ip.isEmpty()) {
            const int32_t code = info.error() == QHostInfo::HostNotFound ? 11001
                : info.error() == QHostInfo::NoError ? 11004 : 11002;
            m_state = sckError;
            raiseError(code, QString());
            return;
        }
        m_state = sckHostResolved;
        m_remoteHost = info.hostName();
        m_remoteHostIP = ip;
        if (m_afterResolution == AfterResolution::Connect) {
            if (m_handle != -1)
                startConnect(true);
        } else {
            FlushSendBuffer();
        }
    } catch (...) {
        // A failure while a completion is handled goes no further.
    }
}

void CSocket::raiseError(int32_t code, const QString &source)
{
    QString description = MSocketSupport::WinsockErrorText(code);
    bool cancel = false;
    emit OnError(int16_t(code), description, 0, source, QString(), 0, cancel);
}

void CSocket::notifyError(int32_t winsockCode)
{
    m_state = sckError;
    DestroySocket();
    raiseError(winsockCode, QString());
}

void CSocket::onWritable()
{
    try {
        if (m_handle == -1)
            return;
        if (m_state == sckConnecting) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = errno;
            watchWrite(!m_sendBuffer.isEmpty());
            if (err != 0) {
                notifyError(MSocketSupport::winsockError(err));
                return;
            }
            connectCompleted();
            return;
        }
        watchWrite(false);
        postedWrite(m_generation);
    } catch (...) {
    }
}

void CSocket::connectCompleted()
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(m_handle, reinterpret_cast<sockaddr *>(&sa), &len) == 0) {
        m_localPort = portOf(sa);
        m_localIP = dotted(sa);
        m_localHostName = m_localIP; // the name follows when a reverse lookup finds one
        lookUpLocalName();
    }
    m_state = sckConnected;
    emit OnConnect();
}

void CSocket::lookUpLocalName()
{
    if (m_localNameLookup)
        QHostInfo::abortHostLookup(m_localNameLookup);
    const QString ip = m_localIP;
    m_localNameLookup = QHostInfo::lookupHost(ip, this, [this, ip](const QHostInfo &info) {
        if (info.lookupId() != m_localNameLookup)
            return;
        m_localNameLookup = 0;
        if (info.error() == QHostInfo::NoError && !info.hostName().isEmpty() && m_localIP == ip)
            m_localHostName = info.hostName();
    });
}

// The FD_WRITE of a send that went out whole, or of a writable socket.
void CSocket::postedWrite(quint64 generation)
{
    try {
        if (generation != m_generation || m_handle == -1)
            return;
        m_postedGeneration = 0;
        if (!m_sendBuffer.isEmpty()) {
            FlushSendBuffer();
        } else if (m_sending) {
            m_sending = false;
            emit OnSendComplete();
        }
    } catch (...) {
    }
}

void CSocket::onReadable()
{
    try {
        if (m_handle == -1)
            return;
        if (m_state == sckConnecting) {
            onWritable(); // a failed connect reads as readable too; SO_ERROR tells
            return;
        }
        if (m_state == sckListening) {
            const int fd = ::accept4(m_handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            emit OnConnectionRequest(fd < 0 ? -1 : fd);
            return;
        }
        const int32_t n = RecvToBuffer();
        if (n > 0) {
            m_bytesReceived += n;
            emit OnDataArrival(int32_t(m_receiveBuffer.size()));
        } else if (n == 0 && m_protocol == sckTCPProtocol) {
            handleClose();
        }
    } catch (const ErrorException &e) {
        // A reset or abort is the peer's close with an error, as Windows Sockets reports it.
        const int32_t code = e.record().number;
        if (code == 10054 || code == 10053 || code == 10060 || code == 10052)
            notifyError(code);
    } catch (...) {
    }
}

void CSocket::handleClose()
{
    // Every byte before the end has been read: recv gave 0.
    if (m_state != sckClosing) {
        m_state = sckClosing;
        if (!m_sendBuffer.isEmpty()) {
            try {
                FlushSendBuffer();
            } catch (...) {
            }
        }
    }
    DestroySocket();
    m_state = sckClosed;
    emit OnClose();
}

// One receive call. 0 for the peer's close (TCP); -1 when nothing was there.
int32_t CSocket::RecvToBuffer()
{
    // One read area per socket, reused: a read allocates nothing.
    const qsizetype size = m_receiveSize > 0 ? m_receiveSize : 65536;
    if (m_readChunk.size() != size)
        m_readChunk = QByteArray(size, Qt::Uninitialized);
    QByteArray &chunk = m_readChunk;
    ssize_t n;
    if (m_protocol == sckUDPProtocol) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        n = ::recvfrom(m_handle, chunk.data(), size_t(chunk.size()), 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n >= 0) {
            m_remotePort = portOf(from);
            m_remoteHostIP = dotted(from);
            m_remoteHost = m_remoteHostIP; // a reverse lookup would block; the address stands in
        }
    } else {
        n = ::recv(m_handle, chunk.data(), size_t(chunk.size()), 0);
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        raiseErrno(errno, QStringLiteral("CSocket.RecvToBuffer"));
    }
    if (n == 0 && m_protocol == sckUDPProtocol)
        return -1; // an empty datagram
    m_receiveBuffer.append(chunk.constData(), qsizetype(n));
    return int32_t(n);
}

void CSocket::CloseSocket()
{
    try {
        if (m_handle == -1)
            return;
        if (m_state == sckConnected) {
            m_state = sckClosing;
            m_sendBuffer.clear();
            watchWrite(false);
            ::shutdown(m_handle, SHUT_WR);
            return;
        }
        DestroySocket();
        m_state = sckClosed;
    } catch (...) {
    }
}

void CSocket::SendData(const QVariant &varData)
{
    try {
        if (m_protocol == sckUDPProtocol) {
            if (!EnsureSocket())
                return;
        } else if (m_handle == -1) {
            throw ErrorException(40006, BadStateText, QStringLiteral("CSocket.SendData"));
        }
        QByteArray bytes;
        switch (varData.typeId()) {
        case QMetaType::UnknownType:
            return;
        case QMetaType::Short: case QMetaType::UShort:
            bytes = image<int16_t>(int16_t(varData.toInt()));
            break;
        case QMetaType::Int: case QMetaType::UInt:
            bytes = image<int32_t>(int32_t(varData.toLongLong()));
            break;
        case QMetaType::Float:
            bytes = image<float>(varData.toFloat());
            break;
        case QMetaType::Double:
            bytes = image<double>(varData.toDouble());
            break;
        case QMetaType::LongLong: case QMetaType::ULongLong:
            bytes = image<int64_t>(varData.toLongLong());
            break;
        case QMetaType::QDateTime:
            bytes = image<double>(dateValue(varData.toDateTime()));
            break;
        case QMetaType::QString:
            bytes = Windows1252::fromUnicode(varData.toString());
            break;
        case QMetaType::Bool:
            bytes = image<int16_t>(varData.toBool() ? int16_t(-1) : int16_t(0));
            break;
        case QMetaType::UChar: case QMetaType::Char: case QMetaType::SChar:
            bytes = image<uint8_t>(uint8_t(varData.toUInt()));
            break;
        case QMetaType::QByteArray:
            bytes = varData.toByteArray();
            break;
        default:
            throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("CSocket.SendData"));
        }
        if (bytes.isEmpty())
            return;
        m_sendBuffer.append(bytes);
        m_sending = true;
        FlushSendBuffer();
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        if (record.number == 10038)
            record = ErrorRecord{40006, BadStateText, record.lastOsError, {}};
        record.source = QStringLiteral("CSocket.SendData");
        throw ErrorException(record);
    }
}

void CSocket::FlushSendBuffer()
{
    m_sending = true;
    const qsizetype len = m_sendBuffer.size();
    ssize_t n = 0;
    if (m_protocol == sckUDPProtocol) {
        if (m_remoteHostIP.isEmpty()) {
            m_afterResolution = AfterResolution::Send;
            if (m_pendingLookup)
                QHostInfo::abortHostLookup(m_pendingLookup);
            m_pendingLookup = QHostInfo::lookupHost(m_remoteHost, this, &CSocket::hostResolved);
            n = 0;
        } else {
            const sockaddr_in sa = ipv4(m_remoteHostIP, m_remotePort);
            n = ::sendto(m_handle, m_sendBuffer.constData(), size_t(len), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        }
    } else {
        n = ::send(m_handle, m_sendBuffer.constData(), size_t(len), MSG_NOSIGNAL);
    }
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            watchWrite(true);
            return;
        }
        raiseErrno(errno, QStringLiteral("CSocket.SendData"));
    }
    if (n < len) {
        m_sendBuffer.remove(0, qsizetype(n));
        if (m_protocol == sckTCPProtocol)
            watchWrite(true);
    } else {
        m_sendBuffer.clear();
        // One posted write stands for every send before it runs: it finds
        // the buffer empty and raises OnSendComplete once either way.
        if (m_postedGeneration != m_generation) {
            m_postedGeneration = m_generation;
            const quint64 generation = m_generation;
            QMetaObject::invokeMethod(this, [this, generation] { postedWrite(generation); },
                                      Qt::QueuedConnection);
        }
    }
    emit OnSendProgress(int32_t(n), int32_t(m_sendBuffer.size()));
}

void CSocket::GetData(QVariant &varData, const QVariant &varType, const QVariant &maxLen)
{
    try {
        ReadReceiveBuffer(varData, false, varType, maxLen);
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        record.source = QStringLiteral("CSocket.GetData");
        throw ErrorException(record);
    }
}

void CSocket::PeekData(QVariant &varData, const QVariant &varType, const QVariant &maxLen)
{
    try {
        ReadReceiveBuffer(varData, true, varType, maxLen);
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        record.source = QStringLiteral("CSocket.PeekData");
        throw ErrorException(record);
    }
}

void CSocket::ReadReceiveBuffer(QVariant &varData, bool peek, const QVariant &varType, const QVariant &maxLen)
{
    if (m_receiveBuffer.isEmpty())
        return;
    const qlonglong wanted = maxLen.isValid() ? maxLen.toLongLong() : 0;
    const qsizetype count = wanted > 0 && wanted <= m_receiveBuffer.size() ? qsizetype(wanted)
                                                                            : m_receiveBuffer.size();
    // Taking all of it moves the buffer instead of copying it.
    const bool all = !peek && count == m_receiveBuffer.size();
    const QByteArray taken = all ? m_receiveBuffer : m_receiveBuffer.left(count);
    const int32_t type = varType.isValid() && !varType.isNull() ? varType.toInt() : vbString;

    auto need = [&](qsizetype bytes) {
        if (taken.size() < bytes)
            throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"));
    };
    QVariant value;
    bool known = true;
    switch (type) {
    case vbInteger: need(2); value = QVariant::fromValue<qint16>(fromImage<int16_t>(taken)); break;
    case vbLong: need(4); value = QVariant::fromValue<qint32>(fromImage<int32_t>(taken)); break;
    case vbSingle: need(4); value = QVariant::fromValue<float>(fromImage<float>(taken)); break;
    case vbDouble: need(8); value = QVariant::fromValue<double>(fromImage<double>(taken)); break;
    case vbCurrency: need(8); value = QVariant::fromValue<qint64>(fromImage<int64_t>(taken)); break;
    case vbDate: need(8); value = QVariant(dateFromValue(fromImage<double>(taken))); break;
    case vbString: value = QVariant(Windows1252::toUnicode(taken)); break;
    case vbBoolean: need(2); value = QVariant(fromImage<int16_t>(taken) != 0); break;
    case vbByte: need(1); value = QVariant::fromValue<quint8>(uint8_t(taken.at(0))); break;
    case vbByteArray: value = QVariant(taken); break;
    default: known = false; break;
    }
    if (all)
        m_receiveBuffer = QByteArray(); // taken holds the only reference now
    else if (!peek)
        m_receiveBuffer.remove(0, count);
    if (known)
        varData = value;
    m_bytesReceived = int32_t(m_receiveBuffer.size());
}

void CSocket::Bind(int32_t lngLocalPort, const QString &strLocalIP)
{
    try {
        if (!EnsureSocket())
            return;
        if (!strLocalIP.isEmpty())
            m_localIP = strLocalIP;
        if (lngLocalPort > 0)
            m_localPort = lngLocalPort;
        if (!m_localIP.isEmpty() && !isDottedAddress(m_localIP))
            raise(10049, QStringLiteral("CSocket.Bind"));
        sockaddr_in sa = ipv4(m_localIP, m_localPort);
        if (m_localIP.isEmpty())
            sa.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(m_handle, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
            raiseErrno(errno, QStringLiteral("CSocket.Bind"));
        m_bound = true;
        sockaddr_in actual{};
        socklen_t len = sizeof actual;
        if (::getsockname(m_handle, reinterpret_cast<sockaddr *>(&actual), &len) == 0)
            m_localPort = portOf(actual); // what port 0 became
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        record.source = QStringLiteral("CSocket.Bind");
        throw ErrorException(record);
    }
}

void CSocket::Listen()
{
    if (!EnsureSocket())
        return;
    if (!m_bound)
        Bind(0, QString());
    if (::listen(m_handle, 5) != 0) {
        const int err = errno;
        m_state = sckError;
        raiseErrno(err, QStringLiteral("CSocket.Listen"));
    }
    m_state = sckListening;
}

void CSocket::Accept(int32_t requestID)
{
    try {
        if (m_handle != -1) {
            // Kept open, as the caller may still use it; closed when this object goes.
            releaseNotifiers();
            m_adopted.push_back(m_handle);
        }
        m_handle = requestID;
        ++m_generation;
        m_bound = false;
        m_broadcast = false;
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        if (::getsockname(m_handle, reinterpret_cast<sockaddr *>(&sa), &len) == 0) {
            m_localPort = portOf(sa);
            m_localIP = dotted(sa);
            m_localHostName = m_localIP;
        }
        len = sizeof sa;
        if (::getpeername(m_handle, reinterpret_cast<sockaddr *>(&sa), &len) == 0) {
            m_remotePort = portOf(sa);
            m_remoteHostIP = dotted(sa);
            m_remoteHost = m_remoteHostIP;
        }
        int type = 0;
        socklen_t tlen = sizeof type;
        if (::getsockopt(m_handle, SOL_SOCKET, SO_TYPE, &type, &tlen) == 0)
            m_protocol = type == SOCK_STREAM ? sckTCPProtocol : sckUDPProtocol;
        const int flags = ::fcntl(m_handle, F_GETFL);
        if (flags < 0 || ::fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) != 0)
            return; // not registered: the handle is kept, the state is not connected
        ReadBufferSizes();
        m_readNotifier = new QSocketNotifier(m_handle, QSocketNotifier::Read, this);
        connect(m_readNotifier, &QSocketNotifier::activated, this, &CSocket::onReadable);
        m_writeNotifier = new QSocketNotifier(m_handle, QSocketNotifier::Write, this);
        m_writeNotifier->setEnabled(false);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, &CSocket::onWritable);
        m_state = sckConnected;
    } catch (const ErrorException &e) {
        ErrorRecord record = e.record();
        record.source = QStringLiteral("CSocket.Accept");
        throw ErrorException(record);
    }
}
