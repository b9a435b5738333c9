#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// A MariaDB server of a test's own (scripts/dbserver.sh with its own data
// folder), on one fixed loopback port so that it can be stopped and started
// again under a running client. Its data survives a restart; a fresh one
// holds the server database with the schema loaded. The script runs while
// pump() is called, so a client on the calling thread keeps working.
class OwnDbServer
{
public:
    explicit OwnDbServer(std::function<void()> pump);
    ~OwnDbServer();
    OwnDbServer(const OwnDbServer &) = delete;
    OwnDbServer &operator=(const OwnDbServer &) = delete;

    bool start();
    bool stop();
    // What runs while the script does.
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }
    QString errorString() const { return m_error; }

    // QOVA_DB_HOST, QOVA_DB_PORT, QOVA_DB_USER, QOVA_DB_PASSWORD ... of its connection.env.
    QString setting(const QString &name) const { return m_settings.value(name); }
    // Its server database in the form the system stores (QOVA_TEST_DB).
    QString connectionString() const { return setting(QStringLiteral("QOVA_TEST_DB")); }
    quint16 port() const { return m_port; }

private:
    bool run(const QString &action);

    std::function<void()> m_pump;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_started = false;
    QHash<QString, QString> m_settings;
    QString m_error;
};
