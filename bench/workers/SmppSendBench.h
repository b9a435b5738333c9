#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class SmscPeer;

// The send path of SMPP connections end to end: N rows queued in
// SMS_MESSAGE_POOL, split evenly over one account per connection, the SMSC
// peers answering at once, each account's worker
// (QOVASMPP34ThreadMGR.CService on an apartment of its own in this process)
// started with the rows committed, until the last row reads status 3.
class SmppSendBench
{
public:
    struct Options {
        qint64 rows = 10000;    // over all accounts
        int connections = 1;    // accounts, each with its worker
        qint32 maxMessages = 5000;
        qint32 dataPollInterval = 1;
        QString connection;     // the system's connection string ("Driver={MySQL ODBC ...")
        bool durable = true;    // innodb_flush_log_at_trx_commit = 1 for the run
        bool checkEach = false; // the peer counts per text: each row accepted once
        int writeConnections = 0; // each worker's write connections; 0: its own default
        bool receipts = false;  // every row asks for a delivery receipt (ACKREQD 1)
    };

    // One account and its worker.
    struct Worker {
        qint32 account = 0;
        int peer = 0;          // index into the peers given to run()
        qint64 rows = 0;
        qint64 sent = 0;       // rows at status 3
        double seconds = 0;    // from the common start to its last row seen at 3
        double perSecond() const { return seconds > 0 ? sent / seconds : 0; }
    };

    // One peer and what it accepted.
    struct Peer {
        qint64 rows = 0;       // the rows of the accounts on it
        qint64 accepted = 0;   // accepted submits during the run
        qint64 duplicates = 0; // rows accepted more than once (checkEach)
    };

    struct Result {
        bool ok = false;
        QString error;
        qint64 rows = 0;
        qint64 sent = 0;       // rows at status 3
        qint64 accepted = 0;   // accepted submits at the peers
        qint64 duplicates = 0; // rows accepted more than once (checkEach)
        double seconds = 0;    // from the common start to the last row at 3
        double cpuSeconds = 0; // user + system of this process during the run
        double peakRssMb = 0;
        double rssBeforeMb = 0; // after the rows were queued
        double sendingSeconds = 0; // from the first row seen at 3 to the last
        QList<Worker> workers;
        QList<Peer> peers;
        int pollMs = 0;        // how often the rows were counted
        double perSecond() const { return seconds > 0 ? sent / seconds : 0; }
        // the rows after the first over the sending time
        double sendingPerSecond() const { return sendingSeconds > 0 ? (sent - 1) / sendingSeconds : 0; }
        double cpuPerThousand() const { return sent > 0 ? cpuSeconds * 1000.0 / sent : 0; }
    };

    // The peers are started by the caller (quiet unless checkEach); account
    // k talks to peers[k % peers.size()].
    static Result run(const Options &options, const QList<SmscPeer *> &peers);
};
