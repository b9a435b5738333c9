#pragma once

#include <QString>
#include <QtGlobal>

class SmscPeer;

// The send path of one SMPP connection end to end: N rows queued in
// SMS_MESSAGE_POOL for one account, the SMSC peer answering at once, the
// worker (QOVASMPP34ThreadMGR.CService on its apartment in this process)
// started with the rows committed, until the last row reads status 3.
class SmppSendBench
{
public:
    struct Options {
        qint64 rows = 10000;
        qint32 maxMessages = 5000;
        qint32 dataPollInterval = 1;
        QString connection;     // the system's connection string ("Driver={MySQL ODBC ...")
        bool durable = true;    // innodb_flush_log_at_trx_commit = 1 for the run
        bool checkEach = false; // the peer counts per text: each row accepted once
    };

    struct Result {
        bool ok = false;
        QString error;
        qint64 rows = 0;
        qint64 sent = 0;       // rows at status 3
        qint64 accepted = 0;   // accepted submits at the peer
        qint64 duplicates = 0; // rows accepted more than once (checkEach)
        double seconds = 0;
        double cpuSeconds = 0; // user + system of this process during the run
        double peakRssMb = 0;
        double rssBeforeMb = 0; // after the rows were queued
        double sendingSeconds = 0; // from the first row seen at 3 to the last
        double perSecond() const { return seconds > 0 ? sent / seconds : 0; }
        // the rows after the first over the sending time
        double sendingPerSecond() const { return sendingSeconds > 0 ? (sent - 1) / sendingSeconds : 0; }
        double cpuPerThousand() const { return sent > 0 ? cpuSeconds * 1000.0 / sent : 0; }
    };

    // The peer is started by the caller (quiet unless checkEach).
    static Result run(const Options &options, SmscPeer &peer);
};
