#include "bench/workers/SendBenchQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>

bool SendBenchQueue::open(const QString &connection)
{
    if (m_connection.open(connection))
        return true;
    m_error = QStringLiteral("database: ") + m_connection.lastError();
    return false;
}

QSqlDatabase SendBenchQueue::database() const
{
    return QSqlDatabase::database(m_connection.connectionName(), false);
}

bool SendBenchQueue::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(database());
    if (!q.prepare(sql)) {
        m_error = sql.left(300) + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_error = sql.left(300) + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    return true;
}

qint64 SendBenchQueue::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(database());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool SendBenchQueue::setDurableCommits()
{
    return exec(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = 1"));
}

qint32 SendBenchQueue::addAccount(quint16 smscPort, const QVariantMap &overrides)
{
    // Unique within the process too: the name is the connection log's file,
    // and accounts made in the same millisecond must not share one.
    static std::atomic<int> made{0};
    QVariantMap v{{"NAME", QStringLiteral("Bench %1 %2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++made)},
                  {"TYPE", "S"}, {"SMSC_IP", "127.0.0.1"}, {"SMSC_PORT", QString::number(smscPort)},
                  {"BIND_MODE", "Transmitter"}, {"SYSTEM_ID", "bench"}, {"PASSWORD", "pw"}, {"SYSTEM_TYPE", ""},
                  {"INTERFACE_VERSION", "3.4"}, {"ADDR_TON", 1}, {"ADDR_NPI", 1}, {"ADDRESS_RANGE", ""},
                  {"SOURCE_ADDR", "SRC"}, {"BIND_TIMEOUT", 15}, {"MESSAGE_LENGTH", 160}, {"DATAPOLL_INTERVAL", 1},
                  {"ENQUIRELINK_INTERVAL", 60}, {"LOGGING", 0}, {"RETRY_COUNT", 3}, {"RETRY_INTERVAL", 5},
                  {"MAX_MESSAGES", 5000}, {"USE_PAYLOAD_TLV", 0}, {"NO_OF_TRY", 3}};
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        v[it.key()] = it.value();
    const QStringList marks(v.size(), QStringLiteral("?"));
    QSqlQuery q(database());
    const QString sql =
        QStringLiteral("INSERT INTO SMS_ACCOUNT (%1) VALUES (%2)").arg(v.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!q.prepare(sql)) {
        m_error = sql + QStringLiteral(": ") + q.lastError().text();
        return 0;
    }
    for (const QVariant &value : std::as_const(v))
        q.addBindValue(value);
    if (!q.exec()) {
        m_error = sql + QStringLiteral(": ") + q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toInt();
}

bool SendBenchQueue::queueRows(qint64 count, const QStringList &columns,
                               const std::function<QVariantList(qint64)> &row)
{
    const QString marksOfRow = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
        + QLatin1Char(')');
    const QString head =
        QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (%1) VALUES ").arg(columns.join(QStringLiteral(", ")));
    for (qint64 done = 0; done < count;) {
        const int n = int(std::min<qint64>(Chunk, count - done));
        QVariantList values;
        values.reserve(n * columns.size());
        for (int i = 0; i < n; ++i)
            values << row(done + i);
        if (!exec(head + QStringList(n, marksOfRow).join(QLatin1Char(',')), values))
            return false;
        done += n;
    }
    return true;
}

bool SendBenchQueue::waitUntilNone(const std::function<qint64()> &remaining, int pollMs, int stallMs)
{
    qint64 last = -2;
    QElapsedTimer stall;
    stall.start();
    for (;;) {
        const qint64 left = remaining();
        if (left == 0)
            return true;
        if (left != last) {
            last = left;
            stall.restart();
        } else if (stall.elapsed() > stallMs) {
            m_error = left < 0 ? QStringLiteral("the database did not answer for %1 s").arg(stallMs / 1000)
                               : QStringLiteral("no progress for %1 s, %2 rows left").arg(stallMs / 1000).arg(left);
            return false;
        }
        pump(pollMs);
    }
}

void SendBenchQueue::pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}
