#include "bench/workers/SmppSendBench.h"

#include "common/CallerIdentity.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "platform/db/DbConnection.h"
#include "testing/smsc/SmscPeer.h"
#include "workers/smpp/CService.h"
#include "workers/smpp/SmppWorkerServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sys/resource.h>

using QOVASMPP34ThreadMGR::CService;

namespace {

double cpuSecondsNow()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

bool exec(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        *error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    return true;
}

qint64 scalar(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

} // namespace

SmppSendBench::Result SmppSendBench::run(const Options &o, SmscPeer &peer)
{
    Result r;
    r.rows = o.rows;
    DbConnection connection;
    if (!connection.open(o.connection)) {
        r.error = QStringLiteral("database: ") + connection.lastError();
        return r;
    }
    QSqlDatabase db = QSqlDatabase::database(connection.connectionName(), false);
    QString error;
    if (o.durable && !exec(db, QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = 1"), {}, &error)) {
        r.error = error;
        return r;
    }
    if (!exec(db,
              QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, PASSWORD, "
                             "SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, "
                             "BIND_TIMEOUT, MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, "
                             "RETRY_COUNT, RETRY_INTERVAL, MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES "
                             "(?, 'S', '127.0.0.1', ?, 'Transmitter', 'bench', 'pw', '', '3.4', 1, 1, '', 'SRC', "
                             "15, 160, ?, 60, 0, 3, 5, ?, 0, 3)"),
              {QStringLiteral("Bench %1").arg(QDateTime::currentMSecsSinceEpoch()), QString::number(peer.port()),
               o.dataPollInterval, o.maxMessages},
              &error)) {
        r.error = error;
        return r;
    }
    const qint32 account = qint32(scalar(db, QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")));

    // queued in chunks, one commit each: the bench process holds no more than a chunk
    constexpr int Chunk = 1000;
    for (qint64 done = 0; done < o.rows;) {
        const int n = int(std::min<qint64>(Chunk, o.rows - done));
        QStringList marks;
        QVariantList values;
        values.reserve(n * 2);
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("(?, 5, 9999, '4915550001', ?, 1, 1)");
            values << account << QStringLiteral("bench %1").arg(done + i);
        }
        if (!exec(db,
                  QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, "
                                 "ADDR_TON, ADDR_NPI) VALUES ")
                      + marks.join(QLatin1Char(',')),
                  values, &error)) {
            r.error = error;
            return r;
        }
        done += n;
    }
    const qint64 acceptedBefore = peer.command({{"cmd", "counts"}}).value(QStringLiteral("accepted")).toInteger();
    r.rssBeforeMb = peakRssMb();

    std::shared_ptr<Apartment> apartment = SmppWorkerServer::createService();
    if (!apartment || !apartment->isRunning()) {
        r.error = QStringLiteral("no worker apartment");
        return r;
    }
    const QString con = o.connection;
    apartment->call<CService>([](CService &s) { s.setCallerID(callerIdentity()); });
    QElapsedTimer clock;
    const double cpuBefore = cpuSecondsNow();
    clock.start();
    const qint16 started = apartment->call<CService>(
        [&](CService &s) { return s.StartSMPP(QStringLiteral("MYSQL"), con, account, QString()); });
    if (started != 1) {
        r.error = QStringLiteral("StartSMPP gave 0: ")
            + apartment->call<CService>([](CService &s) { return s.lastError().description; });
        ServerHost::endProcess(SmppWorkerServer::host()->GetProcessID());
        return r;
    }
    // polled cheaply and not too often: this thread's CPU counts too
    const int pollMs = o.rows > 100000 ? 1000 : 100;
    qint64 last = -1;
    QElapsedTimer stall;
    stall.start();
    for (;;) {
        const qint64 notSent = scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS <> 3"),
            {account});
        if (notSent == 0)
            break;
        if (notSent != last) {
            last = notSent;
            stall.restart();
        } else if (stall.elapsed() > 60000) {
            r.error = QStringLiteral("no progress for a minute, %1 rows not at 3").arg(notSent);
            break;
        }
        pump(pollMs);
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.cpuSeconds = cpuSecondsNow() - cpuBefore;
    r.peakRssMb = peakRssMb();
    apartment->call<CService>([](CService &s) { return s.StopSMPP(); });
    ServerHost::endProcess(SmppWorkerServer::host()->GetProcessID());

    r.sent = scalar(db, QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 3"),
                    {account});
    const QJsonObject counts = peer.command({{"cmd", "counts"}});
    r.accepted = counts.value(QStringLiteral("accepted")).toInteger() - acceptedBefore;
    if (o.checkEach) {
        const QJsonObject byText = counts.value(QStringLiteral("by_text")).toObject();
        for (auto it = byText.begin(); it != byText.end(); ++it)
            r.duplicates += it.value().toInt() > 1 ? 1 : 0;
    }
    r.ok = r.error.isEmpty() && r.sent == o.rows && r.accepted == o.rows && r.duplicates == 0;
    if (r.error.isEmpty() && !r.ok)
        r.error = QStringLiteral("%1 rows at 3, %2 accepted at the peer, %3 accepted twice of %4")
                      .arg(r.sent)
                      .arg(r.accepted)
                      .arg(r.duplicates)
                      .arg(o.rows);
    return r;
}
