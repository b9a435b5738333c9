#include "testing/db/TcpRelay.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>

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

    void setForwarding(bool on)
    {
        m_forwarding = on;
        if (!on)
            return;
        for (const Pair &p : std::as_const(m_pairs)) {
            forward(p.client, p.upstream);
            forward(p.upstream, p.client);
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
            join(client, upstream);
            join(upstream, client);
            upstream->connectToHost(m_host, m_port);
        }
    }

    void join(QTcpSocket *fromSocket, QTcpSocket *toSocket)
    {
        const QPointer<QTcpSocket> from(fromSocket), to(toSocket);
        connect(fromSocket, &QTcpSocket::readyRead, this, [this, from, to] {
            if (m_forwarding)
                forward(from, to);
        });
        connect(fromSocket, &QTcpSocket::disconnected, this, [this, from, to] {
            if (m_forwarding)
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
    bool m_forwarding = true;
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
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->setForwarding(false); }, Qt::BlockingQueuedConnection);
}

void TcpRelay::resume()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->setForwarding(true); }, Qt::BlockingQueuedConnection);
}

int TcpRelay::accepted() const
{
    return m_worker ? m_worker->accepted.load() : 0;
}
