#include "report/ReportChannel.h"

#include "common/ReportInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

ReportChannel::ReportChannel(const QString &programFolder, std::function<void()> raise,
                             std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent), m_name(ReportInstance::serverName(programFolder)), m_raise(std::move(raise)),
      m_log(std::move(log)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ReportChannel::takeConnections);
    listen();
}

ReportChannel::~ReportChannel() = default;

bool ReportChannel::isListening() const
{
    return m_server->isListening();
}

void ReportChannel::listen()
{
    // A listen with access options replaces a socket file in use, so another
    // copy is probed for first; no answer within the wait means a stale file.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(ProbeWaitMs)) {
        probe.abort();
        m_log(QStringLiteral("Another Message Report is running; this one runs without the raise channel ") + m_name
              + u'.');
        return;
    }
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        m_log(QStringLiteral("The raise channel ") + m_name + QStringLiteral(" could not be opened: ")
              + m_server->errorString());
}

void ReportChannel::takeConnections()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > RequestMaxBytes)
                    peer->abort();
                return;
            }
            const bool raise = peer->readLine(RequestMaxBytes) == "raise\n";
            if (raise) {
                try {
                    if (m_raise)
                        m_raise();
                } catch (...) {
                    m_log(QStringLiteral("The Message Report could not be brought to the front."));
                }
                peer->write("ok\n");
                peer->flush();
            }
            peer->disconnectFromServer();
        });
    }
}
