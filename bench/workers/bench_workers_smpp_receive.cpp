// Receive rate of one SMPP connection worker: the SMSC peer delivers the
// messages as pipelined deliver_sm, the worker stores each and answers it.
// Prints, asserts nothing; exits 1 when a message was not stored exactly once
// or a deliver_sm was answered before the commit that holds it.
#include "bench/workers/BenchSetup.h"
#include "bench/workers/SmppReceiveBench.h"
#include "testing/smsc/SmscPeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Receive rate of one SMPP connection worker"));
    parser.addHelpOption();
    const QCommandLineOption rows(QStringLiteral("rows"), QStringLiteral("Messages to deliver (20000)."),
                                  QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption window(QStringLiteral("window"), QStringLiteral("Unanswered deliver_sm at the peer (100)."),
                                    QStringLiteral("n"), QStringLiteral("100"));
    const QCommandLineOption longMessages(QStringLiteral("long"),
                                          QStringLiteral("Every third message a long one in three parts."));
    const QCommandLineOption noDurable(QStringLiteral("no-durable"),
                                       QStringLiteral("Leave innodb_flush_log_at_trx_commit as the server has it."));
    parser.addOptions({rows, window, longMessages, noDurable});
    parser.process(app);

    const QString connection = benchConnection("smpp-receive");
    if (connection.isEmpty())
        return 0;
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());

    SmppReceiveBench::Options o;
    o.rows = parser.value(rows).toLongLong();
    o.window = parser.value(window).toInt();
    o.longEvery = parser.isSet(longMessages) ? 3 : 0;
    o.connection = connection;
    o.durable = !parser.isSet(noDurable);
    std::printf("messages %lld%s, window %d, durable commits %s\n", (long long)o.rows,
                o.longEvery ? ", every third in three parts" : "", o.window, o.durable ? "on" : "as the server has them");
    std::fflush(stdout);

    SmscPeer peer;
    if (!peer.start() || !peer.set({{"quiet", true}})) {
        std::printf("SMSC peer did not start: %s\n", qPrintable(peer.errorString()));
        return 1;
    }
    const SmppReceiveBench::Result r = SmppReceiveBench::run(o, peer);
    std::printf("received:          %.0f messages/s (%lld messages in %.2f s, first deliver_sm to last answer)\n",
                r.perSecond(), (long long)r.rows, r.seconds);
    std::printf("deliver_sm:        %.0f answered/s (%lld, %lld refused and delivered again)\n", r.pdusPerSecond(),
                (long long)r.pdus, (long long)r.refused);
    std::printf("CPU:               %.3f s per 1,000 messages (user + system of the worker's process)\n",
                r.cpuPerThousand());
    std::printf("peak memory:       %.1f MB resident (%.1f MB once the worker was bound)\n", r.peakRssMb, r.rssBeforeMb);
    std::printf("stored:            %lld rows, %lld messages not stored exactly once\n", (long long)r.stored,
                (long long)r.notOnce);
    std::printf("answer order:      %lld answered before their commit ended, %lld without a logged commit; "
                "the closest answer came %.3f ms after its commit\n",
                (long long)r.early, (long long)r.unlogged, r.leastMarginMs);
    if (!r.ok) {
        std::printf("FAILED: %s\n", qPrintable(r.error));
        return 1;
    }
    return 0;
}
