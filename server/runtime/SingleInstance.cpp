#include "server/runtime/SingleInstance.h"

#include "common/FolderHash.h"

#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(const QString &programFolder) : m_name(serverName(programFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName(const QString &programFolder)
{
    return QStringLiteral("qova-") + folderHash(programFolder);
}

bool SingleInstance::anotherInstanceRunning()
{
    if (m_server && m_server->isListening())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        probe.write(ConsoleRequest);
        probe.waitForBytesWritten(500);
        probe.disconnectFromServer();
        return true;
    }
    QLocalServer::removeServer(m_name);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { takeConnections(); });
    m_server->listen(m_name);
    return false;
}

void SingleInstance::takeConnections()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > RequestMaxBytes)
                    peer->abort();
                return;
            }
            const bool console = peer->readLine(RequestMaxBytes) == ConsoleRequest;
            peer->disconnectFromServer();
            if (console && m_consoleRequested)
                m_consoleRequested();
        });
    }
}
