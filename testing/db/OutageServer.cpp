#include "testing/db/OutageServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {

void pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

const char *OutageServer::name(Outage outage)
{
    return outage == Outage::Restart ? "restart" : "idle drop";
}

OutageServer::OutageServer() : m_server(std::make_unique<OwnDbServer>(pump))
{
}

OutageServer::~OutageServer()
{
    m_db.reset(); // dropped while its server still runs
    m_server.reset();
}

bool OutageServer::start(TestDatabase::Contents contents)
{
    if (!m_server->start()) {
        m_error = m_server->errorString();
        return false;
    }
    // TestDatabase finds its server in the environment.
    const char *names[] = {"QOVA_DB_HOST", "QOVA_DB_PORT", "QOVA_DB_USER", "QOVA_DB_PASSWORD"};
    QHash<QByteArray, QByteArray> saved;
    for (const char *n : names) {
        saved.insert(n, qgetenv(n));
        qputenv(n, m_server->setting(QString::fromLatin1(n)).toUtf8());
    }
    m_db = std::make_unique<TestDatabase>(contents);
    for (const char *n : names)
        qputenv(n, saved.value(n));
    if (!m_db->isValid()) {
        m_error = m_db->errorText();
        return false;
    }
    return true;
}

void OutageServer::opening(Outage outage, const std::function<void()> &open)
{
    if (outage != Outage::IdleDrop) {
        open();
        return;
    }
    const QVariant saved = m_db->scalar(QStringLiteral("SELECT @@GLOBAL.wait_timeout"));
    m_db->exec(QStringLiteral("SET GLOBAL wait_timeout = ?"), {IdleTimeoutSeconds});
    open();
    m_db->exec(QStringLiteral("SET GLOBAL wait_timeout = ?"), {saved});
}

int OutageServer::sessions()
{
    return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ?"),
                        {m_db->user()})
        .toInt();
}

bool OutageServer::bringAbout(Outage outage)
{
    if (outage == Outage::Restart)
        return restart();
    const QDeadlineTimer deadline(20000);
    while (sessions() > 0) {
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("the server kept the idle sessions");
            return false;
        }
        pump();
        QThread::msleep(50);
    }
    return true;
}

bool OutageServer::stop()
{
    if (!m_server->stop()) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

bool OutageServer::restart()
{
    return stop() && resume();
}

bool OutageServer::resume()
{
    if (!m_server->start()) {
        m_error = m_server->errorString();
        return false;
    }
    reopenAdmin();
    return true;
}

void OutageServer::reopenAdmin()
{
    // the test's own connection went with the server
    QSqlDatabase admin = m_db->database();
    admin.close();
    if (admin.open())
        QSqlQuery(admin).exec(QStringLiteral("USE `%1`").arg(m_db->name()));
}
