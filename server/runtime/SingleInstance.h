#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One running copy per program folder: a local socket named after the
// canonical folder, so two installations never meet. A socket left by a
// copy that died is removed. A second start asks the running copy for the
// console login on its way out.
class SingleInstance
{
public:
    static constexpr auto ConsoleRequest = "console\n";

    explicit SingleInstance(const QString &programFolder);
    ~SingleInstance();

    static QString serverName(const QString &programFolder);

    // True when another copy answers (it is sent the console request);
    // otherwise this copy takes the name.
    bool anotherInstanceRunning();

    // Called on this copy's thread when a second start asks for the console.
    void setConsoleRequestHandler(std::function<void()> handler) { m_consoleRequested = std::move(handler); }

private:
    static constexpr int RequestMaxBytes = 64;

    void takeConnections();

    QString m_name;
    std::function<void()> m_consoleRequested;
    std::unique_ptr<QLocalServer> m_server; // after the handler: its slots use it
};
