#include "common/ErrorRecord.h"
#include "smpp/socket/CSocket.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/socket.h>

namespace {

// Everything one socket object raised, in order.
struct Recorder {
    struct Error {
        int number;
        QString description;
        int scode;
        QString source;
        QString helpFile;
        int helpContext;
        bool cancel;
    };
    QStringList events;
    QList<Error> errors;
    QList<int> arrivals;
    QList<int> requests;
    QList<QPair<int, int>> progress;
    QByteArray taken; // what OnDataArrival handlers took

    explicit Recorder(CSocket &s, bool take = false)
    {
        QObject::connect(&s, &CSocket::OnConnect, [this] { events << "connect"; });
        QObject::connect(&s, &CSocket::OnClose, [this] { events << "close"; });
        QObject::connect(&s, &CSocket::OnSendComplete, [this] { events << "complete"; });
        QObject::connect(&s, &CSocket::OnSendProgress, [this](int sent, int left) {
            events << "progress";
            progress << qMakePair(sent, left);
        });
        QObject::connect(&s, &CSocket::OnConnectionRequest, [this](int id) {
            events << "request";
            requests << id;
        });
        QObject::connect(&s, &CSocket::OnDataArrival, [this, &s, take](int total) {
            events << "data";
            arrivals << total;
            if (take) {
                QVariant v;
                s.GetData(v, int(CSocket::vbByteArray));
                taken += v.toByteArray();
            }
        });
        QObject::connect(&s, &CSocket::OnError,
                         [this](int16_t n, QString &d, int32_t sc, const QString &src, const QString &hf,
                                int32_t hc, bool &cancel) {
                             events << "error";
                             errors << Error{n, d, sc, src, hf, hc, cancel};
                         });
    }
};

struct Listener {
    QTcpServer server;
    QList<QTcpSocket *> accepted;
    Listener()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                accepted << s;
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpSocket *waitClient()
    {
        (void)QTest::qWaitFor([this] { return !accepted.isEmpty(); }, 2000);
        return accepted.isEmpty() ? nullptr : accepted.first();
    }
};

quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

ErrorRecord caught(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ErrorException &e) {
        return e.record();
    }
    return {};
}

// A connected client socket and the test's end of it.
struct Connected {
    Listener listener;
    CSocket socket;
    std::unique_ptr<Recorder> recorder;
    QTcpSocket *peer = nullptr;
    explicit Connected(bool take = false)
    {
        recorder = std::make_unique<Recorder>(socket, take);
        socket.Connect(QStringLiteral("127.0.0.1"), listener.port());
        (void)QTest::qWaitFor([this] { return socket.State() == CSocket::sckConnected; }, 2000);
        peer = listener.waitClient();
    }
};

} // namespace

TEST(Socket, RefusedConnectEndsInErrorAlone)
{
    CSocket s;
    Recorder r(s);
    s.Connect(QStringLiteral("127.0.0.1"), closedPort());
    EXPECT_EQ(s.State(), CSocket::sckConnecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.events.isEmpty(); }, 2000));
    QTest::qWait(50);
    ASSERT_EQ(r.events, QStringList{"error"});
    const auto &e = r.errors.first();
    EXPECT_EQ(e.number, 10061);
    EXPECT_EQ(e.description, u"Connection refused.");
    EXPECT_EQ(e.scode, 0);
    EXPECT_TRUE(e.source.isEmpty());
    EXPECT_TRUE(e.helpFile.isEmpty());
    EXPECT_EQ(e.helpContext, 0);
    EXPECT_FALSE(e.cancel);
    EXPECT_EQ(s.State(), CSocket::sckError);
    EXPECT_EQ(s.SocketHandle(), -1);
}

TEST(Socket, UnresolvableNameKeepsTheHandle)
{
    CSocket s;
    Recorder r(s);
    s.Connect(QStringLiteral("no-such-host.invalid"), 80);
    EXPECT_EQ(s.State(), CSocket::sckResolvingHost);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.errors.isEmpty(); }, 5000));
    const int number = r.errors.first().number;
    EXPECT_TRUE(number == 11001 || number == 11002) << number;
    EXPECT_EQ(r.errors.first().description, number == 11001 ? u"Host not found." : u"Nonauthoritative host not found.");
    EXPECT_TRUE(r.errors.first().source.isEmpty());
    EXPECT_EQ(s.State(), CSocket::sckError);
    EXPECT_NE(s.SocketHandle(), -1);
}

TEST(Socket, ConnectFailuresRaisedToTheCaller)
{
    {
        CSocket s;
        const ErrorRecord e = caught([&] { s.Connect(); });
        EXPECT_EQ(e.number, 10049);
        EXPECT_EQ(e.description, u"Cannot assign requested address.");
        EXPECT_EQ(e.source, u"CSocket.Connect");
    }
    {
        CSocket s;
        s.setRemotePort(70000);
        const ErrorRecord e = caught([&] { s.Connect(QStringLiteral("127.0.0.1")); });
        EXPECT_EQ(e.number, 6);
        EXPECT_EQ(e.source, u"CSocket.CSocket.Connect");
    }
    {
        Connected c;
        ASSERT_EQ(c.socket.State(), CSocket::sckConnected);
        const ErrorRecord e = caught([&] { c.socket.Connect(); });
        EXPECT_EQ(e.number, 10056);
        EXPECT_EQ(e.description, u"Socket is already connected.");
        EXPECT_EQ(e.source, u"CSocket.Connect");
    }
    {
        CSocket s;
        const ErrorRecord e = caught([&] { s.SendData(QVariant(QByteArray("x"))); });
        EXPECT_EQ(e.number, 40006);
        EXPECT_EQ(e.description, u"Wrong protocol or connection state for the requested transaction or request.");
        EXPECT_EQ(e.source, u"CSocket.SendData");
    }
}

TEST(Socket, ConnectsAndReadsItsLocalAddress)
{
    Connected c;
    ASSERT_EQ(c.socket.State(), CSocket::sckConnected);
    EXPECT_EQ(c.recorder->events, QStringList{"connect"});
    ASSERT_NE(c.peer, nullptr);
    EXPECT_EQ(c.socket.LocalPort(), c.peer->peerPort());
    EXPECT_EQ(c.socket.LocalIP(), u"127.0.0.1");
    EXPECT_FALSE(c.socket.LocalHostName().isEmpty());
    EXPECT_EQ(c.socket.RemoteHostIP(), u"127.0.0.1");

    c.socket.setProtocol(CSocket::sckUDPProtocol); // ignored while a socket exists
    EXPECT_EQ(c.socket.Protocol(), CSocket::sckTCPProtocol);
}

TEST(Socket, TypedValuesGoOutAsLittleEndianImages)
{
    Connected c;
    ASSERT_NE(c.peer, nullptr);
    const struct { QVariant value; QByteArray hex; } cases[] = {
        {QVariant::fromValue<qint32>(1), "01000000"},
        {QVariant(true), "ffff"},
        {QVariant(false), "0000"},
        {QVariant(QStringLiteral("abc")), "616263"},
        {QVariant(QStringLiteral("\u20ac")), "80"},
        {QVariant::fromValue<qint16>(-2), "feff"},
        {QVariant::fromValue<quint8>(7), "07"},
        {QVariant(1.0), "000000000000f03f"},
        {QVariant(QByteArray::fromHex("00ff10")), "00ff10"},
        {QVariant(QDateTime(QDate(1899, 12, 31), QTime(0, 0))), "000000000000f03f"},
    };
    QByteArray expected;
    for (const auto &k : cases) {
        c.recorder->events.clear();
        c.recorder->progress.clear();
        c.socket.SendData(k.value);
        // Progress inside the call, completion only after it returned.
        EXPECT_EQ(c.recorder->events, QStringList{"progress"}) << k.hex.constData();
        EXPECT_EQ(c.recorder->progress.value(0), qMakePair(int(k.hex.size() / 2), 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.recorder->events.contains("complete"); }, 1000));
        expected += QByteArray::fromHex(k.hex);
    }
    c.recorder->events.clear();
    c.socket.SendData(QVariant(QString()));
    c.socket.SendData(QVariant());
    QTest::qWait(20);
    EXPECT_TRUE(c.recorder->events.isEmpty());

    QByteArray got;
    (void)QTest::qWaitFor([&] {
        got += c.peer->readAll();
        return got.size() >= expected.size();
    }, 2000);
    EXPECT_EQ(got.toHex(), expected.toHex());
}

TEST(Socket, GetAndPeekOnFiveBytes)
{
    struct Case {
        bool peek;
        QVariant type;
        QVariant length;
        QVariant value; // invalid: varData left as it was
        int left;
    };
    const QVariant untouched(QStringLiteral("untouched"));
    const Case cases[] = {
        {false, int(CSocket::vbByteArray), 2, QByteArray::fromHex("0102"), 3},
        {false, int(CSocket::vbByteArray), 0, QByteArray::fromHex("0102030405"), 0},
        {false, int(CSocket::vbByteArray), 9, QByteArray::fromHex("0102030405"), 0},
        {false, int(CSocket::vbLong), QVariant(), QVariant::fromValue<qint32>(0x04030201), 0},
        {true, int(CSocket::vbByteArray), QVariant(), QByteArray::fromHex("0102030405"), 5},
        {true, int(CSocket::vbInteger), QVariant(), QVariant::fromValue<qint16>(0x0201), 5},
        {false, int(CSocket::vbByte), 1, QVariant::fromValue<quint8>(1), 4},
        {false, QVariant(), QVariant(), QStringLiteral("\x01\x02\x03\x04\x05"), 0},
        {false, 99, QVariant(), QVariant(), 0},
    };
    for (const Case &k : cases) {
        Connected c;
        ASSERT_NE(c.peer, nullptr);
        c.peer->write(QByteArray::fromHex("0102030405"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.socket.BytesReceived() == 5; }, 2000));
        QVariant data = untouched;
        if (k.peek)
            c.socket.PeekData(data, k.type, k.length);
        else
            c.socket.GetData(data, k.type, k.length);
        EXPECT_EQ(data, k.value.isValid() ? k.value : untouched) << k.type.toInt();
        EXPECT_EQ(c.socket.BytesReceived(), k.left) << k.type.toInt();
    }

    // A typed read short of bytes takes nothing and says so.
    Connected c;
    c.peer->write(QByteArray::fromHex("0102"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.socket.BytesReceived() == 2; }, 2000));
    QVariant data = untouched;
    const ErrorRecord e = caught([&] { c.socket.GetData(data, int(CSocket::vbDouble)); });
    EXPECT_EQ(e.source, u"CSocket.GetData");
    EXPECT_EQ(data, untouched);
    EXPECT_EQ(c.socket.BytesReceived(), 2);
    c.socket.GetData(data, int(CSocket::vbByteArray));
    EXPECT_EQ(data.toByteArray().toHex(), "0102");
    c.socket.GetData(data, int(CSocket::vbByteArray)); // empty buffer: untouched, no error
    EXPECT_EQ(data.toByteArray().toHex(), "0102");
}

TEST(Socket, PeersLastBytesArriveBeforeClose)
{
    Connected c(true);
    ASSERT_NE(c.peer, nullptr);
    c.peer->write("last words");
    c.peer->flush();
    c.peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.recorder->events.contains("close"); }, 2000));
    EXPECT_EQ(c.recorder->taken, QByteArray("last words"));
    EXPECT_EQ(c.recorder->events.last(), u"close");
    EXPECT_EQ(c.recorder->events.first(), u"connect");
    EXPECT_EQ(c.socket.State(), CSocket::sckClosed);
    EXPECT_EQ(c.socket.SocketHandle(), -1);
}

TEST(Socket, CloseSocketHalfClosesWhenConnected)
{
    Connected c;
    ASSERT_NE(c.peer, nullptr);
    const int handle = c.socket.SocketHandle();
    c.socket.CloseSocket();
    EXPECT_EQ(c.socket.State(), CSocket::sckClosing);
    EXPECT_EQ(c.socket.SocketHandle(), handle);
    // The peer sees the end of our stream, then closes its side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.peer->state() != QAbstractSocket::ConnectedState || c.peer->atEnd(); }, 2000));
    c.peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.recorder->events.contains("close"); }, 2000));
    EXPECT_EQ(c.socket.State(), CSocket::sckClosed);

    // While connecting, CloseSocket destroys at once and nothing follows.
    Listener listener;
    CSocket s;
    Recorder r(s);
    s.Connect(QStringLiteral("127.0.0.1"), listener.port());
    ASSERT_EQ(s.State(), CSocket::sckConnecting);
    s.CloseSocket();
    EXPECT_EQ(s.State(), CSocket::sckClosed);
    EXPECT_EQ(s.SocketHandle(), -1);
    QTest::qWait(50);
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(Socket, NotificationsForADestroyedSocketHaveNoEffect)
{
    Connected c;
    c.recorder->events.clear();
    c.socket.SendData(QVariant(QByteArray("abc")));
    c.socket.DestroySocket(); // the completion was already posted
    QTest::qWait(50);
    EXPECT_EQ(c.recorder->events, QStringList{"progress"});
}

TEST(Socket, ListenAcceptBetweenTwoObjects)
{
    CSocket listening;
    Recorder lr(listening);
    listening.Bind(0, QStringLiteral("127.0.0.1"));
    listening.Listen();
    ASSERT_EQ(listening.State(), CSocket::sckListening);
    ASSERT_GT(listening.LocalPort(), 0);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(listening.LocalPort()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lr.requests.isEmpty(); }, 2000));
    const int requestId = lr.requests.first();
    ASSERT_GE(requestId, 0);

    CSocket adopting;
    Recorder ar(adopting, true);
    adopting.setProtocol(CSocket::sckUDPProtocol);
    adopting.Bind(0, QStringLiteral("127.0.0.1")); // a socket held before Accept
    const int earlier = adopting.SocketHandle();
    adopting.Accept(requestId);
    EXPECT_EQ(adopting.State(), CSocket::sckConnected);
    EXPECT_EQ(adopting.SocketHandle(), requestId);
    EXPECT_EQ(adopting.Protocol(), CSocket::sckTCPProtocol);
    EXPECT_EQ(adopting.RemoteHost(), adopting.RemoteHostIP());
    EXPECT_EQ(adopting.RemotePort(), client.localPort());
    EXPECT_EQ(fcntl(earlier, F_GETFD), FD_CLOEXEC) << "the earlier socket stays open";
    EXPECT_TRUE(ar.events.isEmpty()); // no OnConnect

    client.write("hello");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ar.taken == "hello"; }, 2000));
    adopting.SendData(QVariant(QByteArray("back")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 4; }, 2000));
    EXPECT_EQ(client.readAll(), QByteArray("back"));
}

TEST(Socket, BindRefusesABusyPort)
{
    CSocket first;
    first.Bind(0, QStringLiteral("127.0.0.1"));
    first.Listen();
    CSocket second;
    const ErrorRecord e = caught([&] { second.Bind(first.LocalPort(), QStringLiteral("127.0.0.1")); });
    EXPECT_EQ(e.number, 10048);
    EXPECT_EQ(e.description, u"Address already in use.");
    EXPECT_EQ(e.source, u"CSocket.Bind");
}

TEST(Socket, UdpBothWaysAndTheBroadcastSwitch)
{
    CSocket a;
    Recorder ra(a, true);
    a.setProtocol(CSocket::sckUDPProtocol);
    a.Bind(0, QStringLiteral("127.0.0.1"));
    ASSERT_GT(a.LocalPort(), 0);

    CSocket b;
    Recorder rb(b, true);
    b.setProtocol(CSocket::sckUDPProtocol);
    b.Bind(0, QStringLiteral("127.0.0.1"));
    b.setRemoteHost(QStringLiteral("127.0.0.1"));
    b.setRemotePort(a.LocalPort());
    b.SendData(QVariant(QByteArray("ping")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ra.taken == "ping"; }, 2000));
    EXPECT_EQ(a.RemotePort(), b.LocalPort());
    EXPECT_EQ(a.RemoteHostIP(), u"127.0.0.1");

    a.SendData(QVariant(QByteArray("pong"))); // answers the sender
    ASSERT_TRUE(QTest::qWaitFor([&] { return rb.taken == "pong"; }, 2000));

    auto broadcast = [](const CSocket &s) {
        int on = -1;
        socklen_t len = sizeof on;
        getsockopt(s.SocketHandle(), SOL_SOCKET, SO_BROADCAST, &on, &len);
        return on;
    };
    EXPECT_EQ(broadcast(b), 0);
    b.setRemoteHost(QStringLiteral("127.255.255.255"));
    EXPECT_EQ(broadcast(b), 1);
    b.setRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(broadcast(b), 0);
}
