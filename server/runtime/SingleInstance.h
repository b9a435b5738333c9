#pragma once

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One running copy per installation: an exclusive lock (flock) on a file in
// a folder of the program folder that only the running account may enter
// (mode 0700), held for the program's life; the kernel drops it with the
// process, so a copy that was killed leaves nothing to clean up. The copy
// holding the lock listens on a local socket in the same folder, where a
// second start asks it for the console login on its way out.
class SingleInstance
{
public:
    static constexpr auto ConsoleRequest = "console\n";
    static constexpr auto FolderName = ".instance";
    static constexpr auto LockName = "lock";
    static constexpr auto SocketName = "console";

    explicit SingleInstance(const QString &programFolder);
    ~SingleInstance();

    // The private folder, its lock file and the console socket's path.
    QString folder() const { return m_folder; }
    QString lockPath() const;
    QString socketPath() const;

    // True when another copy holds the lock (it is sent the console
    // request); otherwise this copy takes the lock and the socket.
    bool anotherInstanceRunning();

    // Whether the console socket listens (false when its name is taken by
    // something this copy cannot remove; the copy runs on without it).
    bool listening() const;

    // Called on this copy's thread when a second start asks for the console.
    void setConsoleRequestHandler(std::function<void()> handler) { m_consoleRequested = std::move(handler); }

private:
    static constexpr int RequestMaxBytes = 64;
    // How long a second start waits for the holder's socket: the holder
    // listens right after it takes the lock.
    static constexpr int HolderAnswerMs = 2000;

    bool makePrivateFolder() const;
    bool tryLock();
    void listen();
    bool askForConsole() const;
    void takeConnections();

    QString m_folder;
    QFile m_lock;
    std::function<void()> m_consoleRequested;
    std::unique_ptr<QLocalServer> m_server; // after the handler: its slots use it
};
