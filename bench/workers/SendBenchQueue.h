#pragma once

#include "platform/db/DbConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// What the send benchmarks share on the queue side: a database connection of
// the benchmark's own (used on the thread that opened it), an SMPP account on
// the peer, rows queued in chunks and the wait until the rows are done.
class SendBenchQueue
{
public:
    // Rows per insert statement and commit: the benchmark holds no more than a chunk.
    static constexpr int Chunk = 1000;

    // Opens (or opens again, after a server restart) the connection.
    bool open(const QString &connection);
    QString errorString() const { return m_error; }
    QSqlDatabase database() const;

    bool exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row; -1 when the statement failed or gave no row.
    qint64 scalar(const QString &sql, const QVariantList &values = {});
    // innodb_flush_log_at_trx_commit = 1: each commit durable. A server setting,
    // lost when the server restarts.
    bool setDurableCommits();

    // An SMPP account for the peer on smscPort with the benchmark's settings
    // (a transmitter, MAX_MESSAGES 5000, DATAPOLL_INTERVAL 1, NO_OF_TRY 3 ...);
    // overrides replace them by column. Its ID, 0 on failure.
    qint32 addAccount(quint16 smscPort, const QVariantMap &overrides = {});
    // count rows into SMS_MESSAGE_POOL; row(i) gives the values of columns for row i.
    bool queueRows(qint64 count, const QStringList &columns, const std::function<QVariantList(qint64)> &row);
    // Pumps this thread's events every pollMs until remaining() gives 0. False,
    // with the reason, when it gives the same count for stallMs or -1 (a failed
    // query) for as long.
    bool waitUntilNone(const std::function<qint64()> &remaining, int pollMs, int stallMs = 60000);

    // Handles this thread's events (the peer's output among them) for ms.
    static void pump(int ms);

private:
    DbConnection m_connection;
    QString m_error;
};
