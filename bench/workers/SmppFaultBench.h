#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The SMPP worker's fault scenarios at full speed: thousands of rows for one
// account with MAX_MESSAGES 0 and DATAPOLL_INTERVAL 1, the SMSC peer
// answering at once, the worker (QOVASMPP34ThreadMGR.CService on its
// apartment in this process) started with the rows committed and the fault
// brought about in the middle of the run. Each scenario ends with the checks
// of the worker's fault tests: every good row at 3 (4 after its receipt),
// accepted at the peer exactly once, one notification per row and outcome,
// a poison row failed with its error, nothing at a state never reached.
// The timers run at CTimeout's time unit.
class SmppFaultBench
{
public:
    enum class Scenario {
        SmscDrop,         // the peer closes after a third of the rows, twice, and accepts again
        DatabaseRestart,  // the database server stopped for a while and started again (a server of its own)
        PoisonRows,       // Null columns, a non-numeric MESSAGE_TO and a refused number among good rows
        ConnectionKilled, // the worker's database connection KILLed inside a group of state writes
        WriteConnectionKilled, // its second write connection KILLed inside a group (two at least)
    };

    struct Options {
        qint64 rows = 20000;
        QString connection;        // the system's connection string; DatabaseRestart makes its own server
        bool durable = true;       // innodb_flush_log_at_trx_commit = 1 on the server
        int serverAwayMs = 3000;   // DatabaseRestart: from stopped to starting again
        int stallMs = 30000;       // a wait without progress for this long fails the scenario
        int writeConnections = 0;  // the worker's write connections; 0: its own default
        // (Write)ConnectionKilled: an account that may lock the system's one, so
        // the worker's own reopens fail until the checks of the outage are
        // done; empty: nothing is locked and a reopen may come first
        QString adminConnection;
    };

    struct Result {
        Scenario scenario = Scenario::SmscDrop;
        bool ok = false;
        bool noServer = false;     // DatabaseRestart: no server of its own could start
        QStringList failures;
        qint64 rows = 0;           // queued, poison rows included
        double seconds = 0;        // StartSMPP until every row reached its end state
        qint64 accepted = 0;       // submits the peer accepted
        qint64 resent = 0;         // rows tried more than once
        qint64 duplicates = 0;     // rows the peer accepted more than once
        qint64 notSent = 0;        // rows that should be at 3 (or 4) and are not
        qint64 notifications = 0;  // SMS_USERMESSAGE rows of the account
        double perSecond() const { return seconds > 0 ? rows / seconds : 0; }
        // "smsc-drop  20000 rows  4.10 s  4878 messages/s ... PASS"
        QString line() const;
    };

    static QList<Scenario> scenarios();
    static QString nameOf(Scenario scenario);
    static Result run(Scenario scenario, const Options &options);
};
