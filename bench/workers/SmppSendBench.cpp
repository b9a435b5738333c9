#include "bench/workers/SmppSendBench.h"

#include "bench/workers/BenchWorker.h"
#include "bench/workers/ProcessUsage.h"
#include "bench/workers/SendBenchQueue.h"
#include "testing/smsc/SmscPeer.h"

#include <QElapsedTimer>

using ProcessUsage::cpuSeconds;
using ProcessUsage::peakRssMb;

SmppSendBench::Result SmppSendBench::run(const Options &o, SmscPeer &peer)
{
    Result r;
    r.rows = o.rows;
    SendBenchQueue queue;
    if (!queue.open(o.connection) || (o.durable && !queue.setDurableCommits())) {
        r.error = queue.errorString();
        return r;
    }
    const qint32 account =
        queue.addAccount(peer.port(), {{"DATAPOLL_INTERVAL", o.dataPollInterval}, {"MAX_MESSAGES", o.maxMessages}});
    if (account == 0) {
        r.error = queue.errorString();
        return r;
    }
    const QStringList columns{"ACCOUNT_ID", "USER_ID", "AGENT_ID", "MESSAGE_TO", "MESSAGE_TEXT", "ADDR_TON", "ADDR_NPI"};
    if (!queue.queueRows(o.rows, columns, [&](qint64 i) {
            return QVariantList{account, 5, 9999, QStringLiteral("4915550001"), QStringLiteral("bench %1").arg(i), 1, 1};
        })) {
        r.error = queue.errorString();
        return r;
    }
    const qint64 acceptedBefore = peer.counts().accepted;
    r.rssBeforeMb = peakRssMb();

    BenchWorker worker;
    if (!worker.isRunning()) {
        r.error = worker.errorString();
        return r;
    }
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    clock.start();
    if (worker.start(o.connection, account) != 1) {
        r.error = worker.errorString();
        return r;
    }
    // polled cheaply and not too often: this thread's CPU counts too
    const int pollMs = o.rows > 100000 ? 1000 : 100;
    // The first row seen at 3 starts the sending time: the throttle's own
    // rate, without the wait for the first poll or between passes.
    double firstSentAt = -1;
    auto notSent = [&] {
        const qint64 n = queue.scalar(
            QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS <> 3"), {account});
        if (firstSentAt < 0 && n >= 0 && n < o.rows)
            firstSentAt = clock.nsecsElapsed() / 1e9;
        return n;
    };
    if (!queue.waitUntilNone(notSent, pollMs))
        r.error = QStringLiteral("no progress for a minute, %1 rows not at 3").arg(notSent());
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.sendingSeconds = firstSentAt < 0 ? 0 : r.seconds - firstSentAt;
    r.cpuSeconds = cpuSeconds() - cpuBefore;
    r.peakRssMb = peakRssMb();
    worker.stop();

    r.sent = queue.scalar(
        QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 3"), {account});
    const SmscPeer::Counts counts = peer.counts();
    r.accepted = counts.accepted - acceptedBefore;
    if (o.checkEach) {
        for (const int n : counts.byText)
            r.duplicates += n > 1 ? 1 : 0;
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
