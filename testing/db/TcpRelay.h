#pragma once

#include <QString>
#include <QThread>

#include <memory>

class TcpRelayWorker;

// A loopback TCP relay in front of a server (the test database), on a thread
// of its own: every connection it accepts is joined to a new connection to
// the server and their bytes are forwarded both ways. While paused it
// forwards nothing and closes nothing: the bytes wait, as with a server that
// stopped answering, and new connections are taken but never answered. A
// side that closes is still passed on, so the server ends the session of a
// client that gave up. Use it from one thread.
class TcpRelay
{
public:
    TcpRelay(const QString &serverHost, quint16 serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    // Listens on 127.0.0.1, on a free port.
    bool start();
    quint16 port() const { return m_port; }

    void pause();
    // Forwards again, the waiting bytes first.
    void resume();
    // Forwards the server's answers but holds what the clients send, so a
    // client's next statement waits in the relay once its last one is answered.
    void holdRequests();
    // The bytes the clients sent that wait in the relay.
    qint64 heldRequestBytes() const;
    // Ends every connection it joined, as a cut network would: the client's
    // side at once, the server's after the clients' waiting bytes were
    // delivered (deliverHeld) or dropped. New connections are forwarded as
    // before the cut.
    void cut(bool deliverHeld = false);
    // Connections accepted so far.
    int accepted() const;

private:
    QThread m_thread;
    TcpRelayWorker *m_worker = nullptr; // lives on m_thread, deleted when it ends
    QString m_host;
    quint16 m_serverPort;
    quint16 m_port = 0;
};
