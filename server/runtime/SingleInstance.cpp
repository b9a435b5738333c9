#include "server/runtime/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &programFolder)
    : m_folder(QDir(programFolder).filePath(QString::fromLatin1(FolderName)))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(LockName));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(SocketName));
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::anotherInstanceRunning()
{
    if (m_lock.isOpen())
        return false;
    if (!makePrivateFolder()) {
        qWarning("QOVA: %s is not a folder of this account only; running without the single-instance lock",
                 qPrintable(m_folder));
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (tryLock()) {
            listen();
            return false;
        }
        if (askForConsole())
            return true;
        // The holder has not listened yet, or its socket cannot be had: it
        // runs all the same.
        if (waited.elapsed() > HolderAnswerMs)
            return true;
        QThread::msleep(20);
    }
}

bool SingleInstance::makePrivateFolder() const
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

bool SingleInstance::tryLock()
{
    m_lock.setFileName(lockPath());
    if (!m_lock.open(QIODevice::ReadWrite))
        return false;
    if (::flock(m_lock.handle(), LOCK_EX | LOCK_NB) == 0)
        return true;
    m_lock.close();
    return false;
}

void SingleInstance::listen()
{
    // Whatever has the socket's name is left from an earlier copy: only
    // this account can write the folder, and this copy holds the lock.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { takeConnections(); });
    if (!m_server->listen(socketPath()))
        qWarning("QOVA: the console request socket %s cannot listen (%s); running without it",
                 qPrintable(socketPath()), qPrintable(m_server->errorString()));
}

bool SingleInstance::askForConsole() const
{
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    if (!probe.waitForConnected(500))
        return false;
    probe.write(ConsoleRequest);
    probe.waitForBytesWritten(500);
    probe.disconnectFromServer();
    return true;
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
