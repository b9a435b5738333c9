#include "bench/workers/SmppSendBench.h"

#include "bench/workers/BenchWorker.h"
#include "bench/workers/ProcessUsage.h"
#include "bench/workers/SendBenchQueue.h"
#include "testing/smsc/SmscPeer.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

using ProcessUsage::cpuSeconds;
using ProcessUsage::peakRssMb;

SmppSendBench::Result SmppSendBench::run(const Options &o, const QList<SmscPeer *> &peers)
{
    Result r;
    r.rows = o.rows;
    if (o.connections < 1 || peers.isEmpty()) {
        r.error = QStringLiteral("no connection or no peer");
        return r;
    }
    SendBenchQueue queue;
    if (!queue.open(o.connection) || (o.durable && !queue.setDurableCommits())) {
        r.error = queue.errorString();
        return r;
    }
    for (qsizetype p = 0; p < peers.size(); ++p)
        r.peers.append(Peer{});
    const QStringList columns{"ACCOUNT_ID", "USER_ID", "AGENT_ID", "MESSAGE_TO", "MESSAGE_TEXT", "ADDR_TON", "ADDR_NPI",
                              "ACKREQD"};
    qint64 queued = 0;
    for (int k = 0; k < o.connections; ++k) {
        Worker w;
        w.peer = int(k % peers.size());
        // even shares; the first ones take one more of a remainder
        w.rows = o.rows / o.connections + (k < o.rows % o.connections ? 1 : 0);
        w.account = queue.addAccount(peers.at(w.peer)->port(),
                                     {{"DATAPOLL_INTERVAL", o.dataPollInterval}, {"MAX_MESSAGES", o.maxMessages}});
        if (w.account == 0) {
            r.error = queue.errorString();
            return r;
        }
        // texts unique over all accounts: a peer shared by several counts them apart
        const qint64 first = queued;
        if (!queue.queueRows(w.rows, columns, [&](qint64 i) {
                return QVariantList{w.account, 5, 9999, QStringLiteral("4915550001"),
                                    QStringLiteral("bench %1").arg(first + i), 1, 1, o.receipts ? 1 : 0};
            })) {
            r.error = queue.errorString();
            return r;
        }
        queued += w.rows;
        r.peers[w.peer].rows += w.rows;
        r.workers.append(w);
    }
    QList<qint64> acceptedBefore;
    for (SmscPeer *peer : peers)
        acceptedBefore.append(peer->counts().accepted);
    r.rssBeforeMb = peakRssMb();

    std::vector<std::unique_ptr<BenchWorker>> workers;
    for (int k = 0; k < o.connections; ++k) {
        workers.push_back(std::make_unique<BenchWorker>());
        if (!workers.back()->isRunning()) {
            r.error = workers.back()->errorString();
            return r;
        }
    }
    QElapsedTimer clock;
    const double cpuBefore = cpuSeconds();
    // The common start. Each start returns once its worker is bound; the
    // first poll comes DATAPOLL_INTERVAL after that, so the workers begin
    // sending within the binds' few milliseconds of each other.
    clock.start();
    for (int k = 0; k < o.connections; ++k) {
        if (workers[k]->start(o.connection, r.workers[k].account, o.writeConnections) != 1) {
            r.error = QStringLiteral("worker %1: ").arg(k + 1) + workers[k]->errorString();
            return r;
        }
    }
    // polled cheaply and not too often: this thread's CPU counts too
    r.pollMs = o.rows / o.connections > 100000 ? 1000 : 100;
    // The first row seen at 3 starts the sending time: the throttle's own
    // rate, without the wait for the first poll or between passes.
    double firstSentAt = -1;
    auto notSent = [&] {
        qint64 left = 0;
        for (Worker &w : r.workers) {
            if (w.seconds > 0)
                continue; // all its rows were at 3 already
            const qint64 n = queue.scalar(
                QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS <> 3"),
                {w.account});
            if (n < 0)
                return qint64(-1);
            if (n == 0)
                w.seconds = clock.nsecsElapsed() / 1e9;
            left += n;
        }
        if (firstSentAt < 0 && left < o.rows)
            firstSentAt = clock.nsecsElapsed() / 1e9;
        return left;
    };
    if (!queue.waitUntilNone(notSent, r.pollMs))
        r.error = QStringLiteral("no progress for a minute, %1 rows not at 3").arg(notSent());
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.sendingSeconds = firstSentAt < 0 ? 0 : r.seconds - firstSentAt;
    r.cpuSeconds = cpuSeconds() - cpuBefore;
    r.peakRssMb = peakRssMb();
    for (auto &worker : workers)
        worker->stop();

    for (Worker &w : r.workers) {
        w.sent = queue.scalar(
            QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_STATUS = 3"),
            {w.account});
        r.sent += w.sent;
    }
    for (qsizetype p = 0; p < peers.size(); ++p) {
        const SmscPeer::Counts counts = peers.at(p)->counts();
        Peer &peer = r.peers[p];
        peer.accepted = counts.accepted - acceptedBefore.at(p);
        if (o.checkEach) {
            for (const int n : counts.byText)
                peer.duplicates += n > 1 ? 1 : 0;
        }
        r.accepted += peer.accepted;
        r.duplicates += peer.duplicates;
    }
    bool each = true;
    for (const Worker &w : std::as_const(r.workers))
        each = each && w.sent == w.rows;
    for (const Peer &p : std::as_const(r.peers))
        each = each && p.accepted == p.rows && p.duplicates == 0;
    // the shares add up to the rows, so each one right makes the totals right
    r.ok = r.error.isEmpty() && each;
    if (r.error.isEmpty() && !r.ok)
        r.error = QStringLiteral("%1 rows at 3, %2 accepted at the peers, %3 accepted twice of %4")
                      .arg(r.sent)
                      .arg(r.accepted)
                      .arg(r.duplicates)
                      .arg(o.rows);
    return r;
}
