// End-to-end send rate of SMPP connection workers: rows queued in the
// database until each reads status 3, with the SMSC peer answering at once
// (one peer per connection); then a peer's own capacity with a bare
// pipelining client. Prints, asserts nothing; exits 1 when not every row was
// sent and accepted once.
// --faults runs the worker's fault scenarios at full speed instead, one line
// each, and exits 1 when one failed.
#include "bench/workers/BenchSetup.h"
#include "bench/workers/PeerCapacityClient.h"
#include "bench/workers/SmppFaultBench.h"
#include "bench/workers/SmppSendBench.h"
#include "smpp/session/CSession.h"
#include "testing/smsc/SmscPeer.h"
#include "workers/common/WorkerDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send rate of SMPP connection workers"));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows to queue (10000; 20000 per fault scenario)."),
                                  QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption connections(
        QStringLiteral("connections"),
        QStringLiteral("SMPP accounts, each with its worker and its peer; the rows split evenly over them (1)."),
        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption maxMessages(QStringLiteral("max-messages"),
                                         QStringLiteral("The account's MAX_MESSAGES (5000; 0: no throttle)."),
                                         QStringLiteral("n"), QStringLiteral("5000"));
    const QCommandLineOption poll(QStringLiteral("poll"), QStringLiteral("The account's DATAPOLL_INTERVAL (1)."),
                                  QStringLiteral("seconds"), QStringLiteral("1"));
    const QCommandLineOption capacity(QStringLiteral("capacity"),
                                      QStringLiteral("submit_sm for the peer's capacity (100000; 0: skip)."),
                                      QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption window(QStringLiteral("window"),
                                    QStringLiteral("Unanswered submit_sm of the capacity client (1000)."),
                                    QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption noDurable(QStringLiteral("no-durable"),
                                       QStringLiteral("Leave innodb_flush_log_at_trx_commit as the server has it."));
    const QCommandLineOption faults(
        QStringLiteral("faults"),
        QStringLiteral("Run the fault scenarios (SMSC drop, database restart, poison rows, the main or the second "
                       "write connection killed) with MAX_MESSAGES 0 and DATAPOLL_INTERVAL 1 instead."));
    const QCommandLineOption writeConnections(
        QStringLiteral("write-connections"),
        QStringLiteral("Database connections each worker writes its groups over (the worker's own: %1).")
            .arg(WorkerDatabase::WriteConnections),
        QStringLiteral("n"), QString::number(WorkerDatabase::WriteConnections));
    const QCommandLineOption receipts(
        QStringLiteral("receipts"),
        QStringLiteral("Every row asks for a delivery receipt, which the peer never sends; the session waits this "
                       "long for each (the worker holds a row's state as long)."),
        QStringLiteral("seconds"));
    parser.addOptions({rows, connections, maxMessages, poll, capacity, window, noDurable, faults, writeConnections,
                       receipts});
    parser.process(app);

    const QString connection = benchConnection("smpp-send");
    if (connection.isEmpty())
        return 0;
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());

    if (parser.isSet(faults)) {
        SmppFaultBench::Options f;
        f.rows = parser.isSet(rows) ? parser.value(rows).toLongLong() : 20000;
        f.connection = connection;
        f.durable = !parser.isSet(noDurable);
        f.writeConnections = parser.value(writeConnections).toInt();
        if (f.writeConnections < 1) {
            std::printf("--write-connections must be 1 or more\n");
            return 2;
        }
        std::printf("faults: rows %lld per scenario, MAX_MESSAGES 0, DATAPOLL_INTERVAL 1, write connections %d, "
                    "durable commits %s\n",
                    (long long)f.rows, f.writeConnections, f.durable ? "on" : "as the server has them");
        std::fflush(stdout);
        bool passed = true;
        for (const SmppFaultBench::Scenario scenario : SmppFaultBench::scenarios()) {
            const SmppFaultBench::Result r = SmppFaultBench::run(scenario, f);
            std::printf("%s\n", qPrintable(r.line()));
            std::fflush(stdout);
            passed = passed && r.ok;
        }
        return passed ? 0 : 1;
    }

    SmppSendBench::Options o;
    o.rows = parser.value(rows).toLongLong();
    o.connections = parser.value(connections).toInt();
    o.maxMessages = parser.value(maxMessages).toInt();
    o.dataPollInterval = parser.value(poll).toInt();
    o.connection = connection;
    o.durable = !parser.isSet(noDurable);
    o.writeConnections = parser.value(writeConnections).toInt();
    o.receipts = parser.isSet(receipts);
    const double receiptWait = parser.value(receipts).toDouble();
    if (o.receipts && receiptWait <= 0) {
        std::printf("--receipts takes the receipt wait in seconds, above 0\n");
        return 2;
    }
    if (o.receipts)
        CSession::setReceiptWaitMs(qint64(receiptWait * 1000));
    if (o.connections < 1 || o.rows < 0 || o.writeConnections < 1) {
        std::printf("--connections and --write-connections must be 1 or more and --rows 0 or more\n");
        return 2;
    }
    std::printf("rows %lld, connections %d, write connections %d, MAX_MESSAGES %d, DATAPOLL_INTERVAL %d, "
                "durable commits %s\n",
                (long long)o.rows, o.connections, o.writeConnections, o.maxMessages, o.dataPollInterval,
                o.durable ? "on" : "as the server has them");
    if (o.receipts)
        std::printf("receipts asked, none sent by the peer; receipt wait %g s\n", receiptWait);
    if (o.dataPollInterval <= 0)
        std::printf("note: DATAPOLL_INTERVAL %d arms no poll timer; the worker sends nothing\n", o.dataPollInterval);
    std::fflush(stdout);

    // one peer per connection: a peer is one node thread, not to be what is measured
    std::vector<std::unique_ptr<SmscPeer>> peers;
    QList<SmscPeer *> peerList;
    for (int k = 0; k < o.connections; ++k) {
        peers.push_back(std::make_unique<SmscPeer>());
        SmscPeer &peer = *peers.back();
        if (!peer.start() || !peer.set({{"quiet", true}})) {
            std::printf("SMSC peer %d did not start: %s\n", k + 1, qPrintable(peer.errorString()));
            return 1;
        }
        peerList.append(&peer);
    }
    const SmppSendBench::Result r = SmppSendBench::run(o, peerList);
    // the aggregate first: compare.sh reads the first messages/s figure
    std::printf("end to end:        %.0f messages/s (%lld rows in %.2f s%s)\n", r.perSecond(), (long long)r.sent,
                r.seconds, o.connections > 1 ? qPrintable(QStringLiteral(", %1 connections").arg(o.connections)) : "");
    std::printf("while sending:     %.1f messages/s (from the first row seen at 3, polled every %d ms)\n",
                r.sendingPerSecond(), r.pollMs);
    if (o.connections > 1) {
        for (qsizetype k = 0; k < r.workers.size(); ++k) {
            const SmppSendBench::Worker &w = r.workers.at(k);
            std::printf("%s%.0f messages/s (%lld rows, the last at 3 after %.2f s)\n",
                        qPrintable(QStringLiteral("worker %1:").arg(k + 1).leftJustified(19)), w.perSecond(),
                        (long long)w.sent, w.seconds);
        }
    }
    std::printf("CPU:               %.3f s per 1,000 messages (user + system of the workers' process)\n",
                r.cpuPerThousand());
    std::printf("peak memory:       %.1f MB resident (%.1f MB before the workers started)\n", r.peakRssMb,
                r.rssBeforeMb);
    if (r.peers.size() == 1) {
        std::printf("accepted at peer:  %lld of %lld\n", (long long)r.accepted, (long long)r.rows);
    } else {
        for (qsizetype p = 0; p < r.peers.size(); ++p)
            std::printf("accepted at peer %lld: %lld of %lld\n", (long long)p + 1, (long long)r.peers.at(p).accepted,
                        (long long)r.peers.at(p).rows);
    }
    const qint64 capacitySubmits = parser.value(capacity).toLongLong();
    if (capacitySubmits > 0) {
        SmscPeer &peer = *peers.front();
        const PeerCapacityClient::Result c =
            PeerCapacityClient::measure(peer.port(), capacitySubmits, parser.value(window).toInt());
        if (c.ok) {
            std::printf("peer capacity:     %.0f submit_sm/s (bare pipelining client, %lld submits, window %d)\n",
                        c.perSecond(), (long long)c.answered, parser.value(window).toInt());
            // each connection has a peer of its own: its share against one peer's capacity
            const double perConnection = r.perSecond() / o.connections;
            std::printf("ratio:             %.3f of the peer's capacity%s\n",
                        c.perSecond() > 0 ? perConnection / c.perSecond() : 0.0,
                        o.connections > 1 ? " (per connection: the aggregate over the connections)" : "");
        } else {
            std::printf("peer capacity:     not measured: %s\n", qPrintable(c.error));
        }
    }
    if (!r.ok) {
        std::printf("FAILED: %s\n", qPrintable(r.error));
        return 1;
    }
    return 0;
}
