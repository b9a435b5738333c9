#include "testing/db/OwnDbServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

OwnDbServer::OwnDbServer(std::function<void()> pump) : m_pump(std::move(pump))
{
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, 0))
        m_port = probe.serverPort();
}

OwnDbServer::~OwnDbServer()
{
    if (m_started)
        run(QStringLiteral("stop"));
}

bool OwnDbServer::start()
{
    if (!m_dir.isValid() || m_port == 0) {
        m_error = QStringLiteral("no temporary folder or free port");
        return false;
    }
    if (!run(QStringLiteral("start")))
        return false;
    m_started = true;
    QFile env(m_dir.filePath(QStringLiteral("connection.env")));
    if (!env.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("no connection.env");
        return false;
    }
    m_settings.clear();
    for (const QByteArray &line : env.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        QByteArray value = line.mid(eq + 1);
        if (value.size() >= 2 && value.startsWith('\'') && value.endsWith('\'')) // shell quoting
            value = value.mid(1, value.size() - 2);
        m_settings.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(value));
    }
    return true;
}

bool OwnDbServer::stop()
{
    m_started = false;
    return run(QStringLiteral("stop"));
}

bool OwnDbServer::run(const QString &action)
{
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOVA_DB_DIR"), m_dir.path());
    env.insert(QStringLiteral("QOVA_DB_LISTEN_PORT"), QString::number(m_port));
    env.insert(QStringLiteral("QOVA_DB_KEEP"), QStringLiteral("1"));
    // Test data need not survive a crash of the machine; a benchmark that
    // measures durable commits sets them on the server itself.
    env.insert(QStringLiteral("QOVA_DB_FLUSH_AT_COMMIT"), QStringLiteral("0"));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(QOVA_SOURCE_DIR "/scripts/dbserver.sh"), action});
    if (!script.waitForStarted(5000)) {
        m_error = QStringLiteral("bash did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (script.state() != QProcess::NotRunning && t.elapsed() < 60000) {
        if (m_pump)
            m_pump();
        script.waitForFinished(5);
    }
    if (script.state() != QProcess::NotRunning) {
        script.kill();
        script.waitForFinished(1000);
        m_error = QStringLiteral("dbserver.sh ") + action + QStringLiteral(" did not finish");
        return false;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        m_error = QStringLiteral("dbserver.sh ") + action + QStringLiteral(": ") + QString::fromUtf8(script.readAll());
        return false;
    }
    return true;
}
