#pragma once

#include <QString>
#include <QtGlobal>

class SmscPeer;

// The receive path of one SMPP connection end to end: the SMSC peer delivers
// N messages as deliver_sm with at most `window` unanswered to a receiver
// worker (QOVASMPP34ThreadMGR.CService on its apartment in this process);
// with longEvery n, every n-th message comes as three parts. Then checks that
// every message was stored exactly once (long ones joined) and that no
// deliver_sm was answered before the end of the commit that holds its row,
// read from the server's statement log (slow log to table, every statement),
// which the run turns on globally: for a server of the benchmark's own.
class SmppReceiveBench
{
public:
    static constexpr int Parts = 3;

    struct Options {
        qint64 rows = 20000;  // messages
        int window = 100;     // unanswered deliver_sm at the peer
        int longEvery = 0;    // every n-th message in three parts; 0: none
        QString connection;   // the system's connection string ("Driver={MySQL ODBC ...")
        bool durable = true;  // innodb_flush_log_at_trx_commit = 1 for the run
    };

    struct Result {
        bool ok = false;
        QString error;
        qint64 rows = 0;
        qint64 pdus = 0;        // deliver_sm delivered (parts counted)
        qint64 refused = 0;     // answers with a non-zero status (delivered again)
        qint64 stored = 0;      // rows the account has in SMS_MESSAGE_POOL_IN
        qint64 notOnce = 0;     // messages not stored exactly once, or stored incomplete
        qint64 early = 0;       // deliver_sm answered before the end of the commit holding them
        qint64 unlogged = 0;    // deliver_sm whose committed statement is not in the log
        QString firstFault;     // the first of those faults, told
        double leastMarginMs = 0; // the shortest time from a commit's end to an answer it allowed
        double seconds = 0;     // from the first deliver_sm to the last answer, at the peer
        double cpuSeconds = 0;  // user + system of this process while the peer delivered
        double peakRssMb = 0;
        double rssBeforeMb = 0; // once the worker was bound
        double perSecond() const { return seconds > 0 ? rows / seconds : 0; }
        double pdusPerSecond() const { return seconds > 0 ? pdus / seconds : 0; }
        double cpuPerThousand() const { return rows > 0 ? cpuSeconds * 1000.0 / rows : 0; }
    };

    // The peer is started by the caller (quiet).
    static Result run(const Options &options, SmscPeer &peer);
};
