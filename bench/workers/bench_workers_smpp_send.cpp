// End-to-end send rate of one SMPP connection worker: rows queued in the
// database until each reads status 3, with the SMSC peer answering at once;
// then the peer's own capacity with a bare pipelining client. Prints, asserts
// nothing; exits 1 when not every row was sent and accepted once.
// --faults runs the worker's fault scenarios at full speed instead, one line
// each, and exits 1 when one failed.
#include "bench/workers/BenchSetup.h"
#include "bench/workers/PeerCapacityClient.h"
#include "bench/workers/SmppFaultBench.h"
#include "bench/workers/SmppSendBench.h"
#include "testing/smsc/SmscPeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send rate of one SMPP connection worker"));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Rows to queue (10000; 20000 per fault scenario)."),
                                  QStringLiteral("n"), QStringLiteral("10000"));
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
        QStringLiteral("Run the fault scenarios (SMSC drop, database restart, poison rows, connection killed) with "
                       "MAX_MESSAGES 0 and DATAPOLL_INTERVAL 1 instead."));
    parser.addOptions({rows, maxMessages, poll, capacity, window, noDurable, faults});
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
        std::printf("faults: rows %lld per scenario, MAX_MESSAGES 0, DATAPOLL_INTERVAL 1, durable commits %s\n",
                    (long long)f.rows, f.durable ? "on" : "as the server has them");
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
    o.maxMessages = parser.value(maxMessages).toInt();
    o.dataPollInterval = parser.value(poll).toInt();
    o.connection = connection;
    o.durable = !parser.isSet(noDurable);
    std::printf("rows %lld, MAX_MESSAGES %d, DATAPOLL_INTERVAL %d, durable commits %s\n", (long long)o.rows,
                o.maxMessages, o.dataPollInterval, o.durable ? "on" : "as the server has them");
    if (o.dataPollInterval <= 0)
        std::printf("note: DATAPOLL_INTERVAL %d arms no poll timer; the worker sends nothing\n", o.dataPollInterval);
    std::fflush(stdout);

    SmscPeer peer;
    if (!peer.start() || !peer.set({{"quiet", true}})) {
        std::printf("SMSC peer did not start: %s\n", qPrintable(peer.errorString()));
        return 1;
    }
    const SmppSendBench::Result r = SmppSendBench::run(o, peer);
    std::printf("end to end:        %.0f messages/s (%lld rows in %.2f s)\n", r.perSecond(), (long long)r.sent, r.seconds);
    std::printf("while sending:     %.1f messages/s (from the first row seen at 3, polled every %d ms)\n",
                r.sendingPerSecond(), o.rows > 100000 ? 1000 : 100);
    std::printf("CPU:               %.3f s per 1,000 messages (user + system of the worker's process)\n",
                r.cpuPerThousand());
    std::printf("peak memory:       %.1f MB resident (%.1f MB before the worker started)\n", r.peakRssMb,
                r.rssBeforeMb);
    std::printf("accepted at peer:  %lld of %lld\n", (long long)r.accepted, (long long)r.rows);
    const qint64 capacitySubmits = parser.value(capacity).toLongLong();
    if (capacitySubmits > 0) {
        const PeerCapacityClient::Result c =
            PeerCapacityClient::measure(peer.port(), capacitySubmits, parser.value(window).toInt());
        if (c.ok) {
            std::printf("peer capacity:     %.0f submit_sm/s (bare pipelining client, %lld submits, window %d)\n",
                        c.perSecond(), (long long)c.answered, parser.value(window).toInt());
            std::printf("ratio:             %.3f of the peer's capacity\n", c.perSecond() > 0 ? r.perSecond() / c.perSecond() : 0.0);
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
