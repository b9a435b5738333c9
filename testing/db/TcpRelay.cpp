#include "testing/db/TcpRelay.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <utility>

class TcpRelayWorker : public QObject
{
public:
    TcpRelayWorker(const QString &host, quint16 port) : m_host(host), m_port(port) {}

    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, &TcpRelayWorker::accept);
        return m_server->serverPort();
    }

    void setForwarding(bool requests, bool replies)
    {
        m_requests = requests;
        m_replies = replies;
        for (const Pair &p : std::as_const(m_pairs)) {
            if (requests)
                forward(p.client, p.upstream);
            if (replies)
                forward(p.upstream, p.client);
        }
    }

    qint64 heldRequestBytes() const
    {
        qint64 held = 0;
        for (const Pair &p : std::as_const(m_pairs))
            held += p.client ? p.client->bytesAvailable() : 0;
        return held;
    }

    void cut(bool deliverHeld)
    {
        const QList<Pair> pairs = std::exchange(m_pairs, {});
        for (const Pair &p : pairs) {
            if (!p.client || !p.upstream)
                continue;
            if (deliverHeld)
                forward(p.client, p.upstream);
            else
                p.client->readAll();
            // Closed after its writes went out, so the server reads them first.
            p.upstream->disconnectFromHost();
            p.client->abort();
        }
    }

    std::atomic<int> accepted{0};

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };

    void accept()
    {
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            ++accepted;
            auto *upstream = new QTcpSocket(this);
            client->setParent(this);
            m_pairs.append(Pair{client, upstream});
            join(client, upstream, m_requests);
            join(upstream, client, m_replies);
            upstream->connectToHost(m_host, m_port);
        }
    }

    // on: the flag that lets this direction forward.
    void join(QTcpSocket *fromSocket, QTcpSocket *toSocket, const bool &on)
    {
        const QPointer<QTcpSocket> from(fromSocket), to(toSocket);
        connect(fromSocket, &QTcpSocket::readyRead, this, [this, from, to, &on] {
            if (on)
                forward(from, to);
        });
        connect(fromSocket, &QTcpSocket::disconnected, this, [this, from, to, &on] {
            if (on)
                forward(from, to);
            if (to)
                to->disconnectFromHost();
            if (from)
                from->deleteLater();
        });
    }

    void forward(QTcpSocket *from, QTcpSocket *to)
    {
        if (!from || !to || from->bytesAvailable() == 0)
            return;
        // Bytes for a server connection still being made wait in its buffer.
        to->write(from->readAll());
    }

    QString m_host;
    quint16 m_port;
    QTcpServer *m_server = nullptr;
    QList<Pair> m_pairs;
    bool m_requests = true; // client to server
    bool m_replies = true;  // server to client
};

TcpRelay::TcpRelay(const QString &serverHost, quint16 serverPort) : m_host(serverHost), m_serverPort(serverPort) {}

TcpRelay::~TcpRelay()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, [w = m_worker] { delete w; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool TcpRelay::start()
{
    m_worker = new TcpRelayWorker(m_host, m_serverPort);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    return m_port != 0;
}

void TcpRelay::pause()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->setForwarding(false, false); }, Qt::BlockingQueuedConnection);
}

void TcpRelay::resume()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->setForwarding(true, true); }, Qt::BlockingQueuedConnection);
}

void TcpRelay::holdRequests()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->setForwarding(false, true); }, Qt::BlockingQueuedConnection);
}

qint64 TcpRelay::heldRequestBytes() const
{
    qint64 held = 0;
    QMetaObject::invokeMethod(m_worker, [&] { held = m_worker->heldRequestBytes(); }, Qt::BlockingQueuedConnection);
    return held;
}

void TcpRelay::cut(bool deliverHeld)
{
    QMetaObject::invokeMethod(m_worker, [=, w = m_worker] { w->cut(deliverHeld); }, Qt::BlockingQueuedConnection);
}

int TcpRelay::accepted() const
{
    return m_worker ? m_worker->accepted.load() : 0;
}
