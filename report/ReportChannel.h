#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// The listening end of the console's "bring the report to the front": a
// local socket named after the program folder (ReportInstance::serverName).
// A peer writes "raise\n" and is answered "ok\n" after the handler ran.
// Another copy already listening leaves this one without the channel; a
// socket left by a copy that died is removed first.
class ReportChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int ProbeWaitMs = 500;

    // Logs with `log` why it runs without the channel, if it does.
    ReportChannel(const QString &programFolder, std::function<void()> raise,
                  std::function<void(const QString &)> log, QObject *parent = nullptr);
    ~ReportChannel() override;

    bool isListening() const;
    QString serverName() const { return m_name; }

private:
    static constexpr int RequestMaxBytes = 64;

    void listen();
    void takeConnections();

    QString m_name;
    std::function<void()> m_raise;
    std::function<void(const QString &)> m_log;
    QLocalServer *m_server = nullptr; // child
};
