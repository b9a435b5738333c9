#include "bench/workers/PeerCapacityClient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace {

QByteArray pdu(quint32 commandId, quint32 sequence, const QByteArray &body)
{
    QByteArray out(16, '\0');
    qToBigEndian<quint32>(quint32(16 + body.size()), out.data());
    qToBigEndian<quint32>(commandId, out.data() + 4);
    qToBigEndian<quint32>(0, out.data() + 8);
    qToBigEndian<quint32>(sequence, out.data() + 12);
    return out + body;
}

QByteArray cstring(const char *text) { return QByteArray(text) + '\0'; }

QByteArray submitBody()
{
    const QByteArray text = "capacity";
    QByteArray b;
    b += cstring("");                     // service_type
    b += char(1) + QByteArray(1, char(1)); // source ton, npi
    b += cstring("SRC");
    b += char(1) + QByteArray(1, char(1)); // destination ton, npi
    b += cstring("4915550001");
    b += QByteArray(3, '\0');             // esm_class, protocol_id, priority_flag
    b += cstring("") + cstring("");       // schedule_delivery_time, validity_period
    b += QByteArray(4, '\0');             // registered_delivery, replace_if_present, data_coding, sm_default_msg_id
    b += char(text.size()) + text;
    return b;
}

} // namespace

PeerCapacityClient::Result PeerCapacityClient::measure(quint16 port, qint64 submits, int window)
{
    Result r;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000)) {
        r.error = QStringLiteral("no connection: ") + socket.errorString();
        return r;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray bind = cstring("capacity") + cstring("pw") + cstring("") + QByteArray(1, char(0x34))
        + QByteArray(2, '\0') + cstring("");
    socket.write(pdu(0x00000002, 1, bind));

    QByteArray in;
    bool bound = false;
    qint64 sent = 0;
    quint32 sequence = 1;
    const QByteArray body = submitBody();
    QElapsedTimer clock;
    QElapsedTimer limit;
    limit.start();
    while (r.answered < submits) {
        if (limit.elapsed() > 600000) {
            r.error = QStringLiteral("no end after ten minutes");
            return r;
        }
        if (bound) {
            QByteArray out;
            while (sent < submits && sent - r.answered < window) {
                out += pdu(0x00000004, ++sequence, body);
                ++sent;
            }
            if (!out.isEmpty())
                socket.write(out);
        }
        socket.flush();
        if (!socket.waitForReadyRead(5000)) {
            r.error = QStringLiteral("no answer: ") + socket.errorString();
            return r;
        }
        in += socket.readAll();
        qsizetype at = 0;
        while (in.size() - at >= 16) {
            const quint32 length = qFromBigEndian<quint32>(in.constData() + at);
            if (length < 16) {
                r.error = QStringLiteral("bad PDU length");
                return r;
            }
            if (in.size() - at < qsizetype(length))
                break;
            const quint32 id = qFromBigEndian<quint32>(in.constData() + at + 4);
            const quint32 status = qFromBigEndian<quint32>(in.constData() + at + 8);
            if (id == 0x80000002) {
                if (status != 0) {
                    r.error = QStringLiteral("bind refused");
                    return r;
                }
                bound = true;
                clock.start();
            } else if (id == 0x80000004) {
                ++r.answered;
            }
            at += length;
        }
        in.remove(0, at);
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    socket.write(pdu(0x00000006, ++sequence, {})); // unbind
    socket.waitForBytesWritten(1000);
    socket.disconnectFromHost();
    r.ok = true;
    return r;
}
