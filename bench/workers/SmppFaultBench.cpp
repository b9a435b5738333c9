#include "bench/workers/SmppFaultBench.h"

#include "bench/workers/BenchFetchJob.h"
#include "bench/workers/BenchWorker.h"
#include "bench/workers/SendBenchQueue.h"
#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "platform/db/ReconnectingConnection.h"
#include "processor/CManager.h"
#include "rules/storedrule/StoredRule.h"
#include "testing/db/OwnDbServer.h"
#include "testing/smsc/SmscPeer.h"
#include "util/RotatingLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

using QOVASMPP34ThreadMGR::CService;
using Scenario = SmppFaultBench::Scenario;

namespace {

// A row as the scenario queued it and as the database has it now.
struct Row {
    qint64 index = -1; // from CUSTOM_ID "g<i>" (good) or "p<i>" (poison)
    bool poison = false;
    int id = 0;
    int status = 0;
    int tries = 0;
    int errorCode = 0;
    QString smscId;
    QString text;
};

struct Notifications {
    int total = 0;
    int success = 0;
    int failure = 0;
    int delivered = 0;
};

// Per-row checks are told once per kind, with a count and the first row.
class Tally
{
public:
    explicit Tally(QString what) : m_what(std::move(what)) {}
    void add(const QString &example)
    {
        if (m_count++ == 0)
            m_first = example;
    }
    void check(bool good, const QString &example)
    {
        if (!good)
            add(example);
    }
    void report(QStringList &failures) const
    {
        if (m_count > 0)
            failures << QStringLiteral("%1 %2 (first: %3)").arg(m_count).arg(m_what, m_first);
    }

private:
    QString m_what;
    qint64 m_count = 0;
    QString m_first;
};

// The worker's group write hook stops inside a group once armed, until the
// bench thread has read what was committed and killed the connection.
struct KillGate {
    std::atomic<bool> armed{false};
    std::atomic<bool> fired{false};
    std::atomic<int> groups{0};
    QSemaphore reached;
    QSemaphore proceed;
};

class FaultRun
{
public:
    FaultRun(Scenario scenario, const SmppFaultBench::Options &o) : m_o(o) { m_r.scenario = scenario; }

    SmppFaultBench::Result run()
    {
        switch (m_r.scenario) {
        case Scenario::SmscDrop: smscDrop(); break;
        case Scenario::DatabaseRestart: databaseRestart(); break;
        case Scenario::PoisonRows: poisonRows(); break;
        case Scenario::ConnectionKilled: connectionKilled(false); break;
        case Scenario::WriteConnectionKilled: connectionKilled(true); break;
        }
        m_r.ok = m_r.failures.isEmpty();
        return m_r;
    }

private:
    void fail(const QString &why) { m_r.failures << why; }
    bool expect(bool good, const QString &why)
    {
        if (!good)
            fail(why);
        return good;
    }

    // The peer, the connection, the account; false (with the reason) when one is missing.
    bool prepare(const QString &connection, const QVariantMap &accountSettings = {})
    {
        m_connection = connection;
        if (!m_peer.start()) {
            fail(QStringLiteral("SMSC peer did not start: ") + m_peer.errorString());
            return false;
        }
        if (!m_queue.open(connection) || (m_o.durable && !m_queue.setDurableCommits())) {
            fail(m_queue.errorString());
            return false;
        }
        // BIND_TIMEOUT leaves the peer's answer to a bind room on a loaded machine
        QVariantMap settings{{"BIND_MODE", "Transceiver"}, {"BIND_TIMEOUT", 60}, {"ENQUIRELINK_INTERVAL", 50},
                             {"RETRY_COUNT", 5}, {"RETRY_INTERVAL", 1}, {"MAX_MESSAGES", 0},
                             {"DATAPOLL_INTERVAL", 1}, {"NO_OF_TRY", 3}};
        for (auto it = accountSettings.cbegin(); it != accountSettings.cend(); ++it)
            settings[it.key()] = it.value();
        m_account = m_queue.addAccount(m_peer.port(), settings);
        if (m_account == 0) {
            fail(m_queue.errorString());
            return false;
        }
        return true;
    }

    QString textOf(qint64 i) const
    {
        return QStringLiteral("%1 %2 row %3").arg(SmppFaultBench::nameOf(m_r.scenario)).arg(m_account).arg(i);
    }

    // Good rows "g<i>" with their text; change(i, values) makes row i a poison one.
    // Rows from..from+count-1 of them; count -1: up to the last.
    bool queue(bool ackReqd, const std::function<bool(qint64, QVariantList &)> &change = {}, qint64 from = 0,
               qint64 count = -1)
    {
        m_r.rows = m_o.rows;
        const QStringList columns{"ACCOUNT_ID", "USER_ID", "AGENT_ID", "MESSAGE_TO", "MESSAGE_TEXT",
                                  "ADDR_TON",   "ADDR_NPI", "ACKREQD", "CUSTOM_ID"};
        const qint64 n = count < 0 ? m_o.rows - from : count;
        const bool queued = m_queue.queueRows(n, columns, [&, from](qint64 at) {
            const qint64 i = from + at;
            QVariantList v{m_account, 5, 9999, QStringLiteral("4915550001"), textOf(i), 1, 1, ackReqd ? 1 : 0,
                           QStringLiteral("g%1").arg(i)};
            if (change && change(i, v))
                v[8] = QStringLiteral("p%1").arg(i);
            return v;
        });
        if (!queued)
            fail(m_queue.errorString());
        return queued;
    }

    bool startWorker()
    {
        if (!m_worker.isRunning()) {
            fail(m_worker.errorString());
            return false;
        }
        m_clock.start();
        // a second write connection to KILL, whatever the worker's own number
        const int writeConnections = m_r.scenario == Scenario::WriteConnectionKilled
            ? std::max(2, m_o.writeConnections)
            : m_o.writeConnections;
        if (m_worker.start(m_connection, m_account, writeConnections) != 1) {
            fail(m_worker.errorString());
            return false;
        }
        return true;
    }

    qint64 countWhere(const QString &condition, const QVariantList &values = {})
    {
        return m_queue.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND ") + condition,
                              QVariantList{m_account} + values);
    }

    bool waitForNone(const QString &condition, const QString &what, const QVariantList &values = {})
    {
        if (m_queue.waitUntilNone([&] { return countWhere(condition, values); }, 50, m_o.stallMs))
            return true;
        fail(what + QStringLiteral(": ") + m_queue.errorString());
        return false;
    }

    // Until at least n rows are at 3: the fault comes in the middle of the run.
    bool waitForSent(qint64 n)
    {
        const auto left = [&] {
            const qint64 sent = countWhere(QStringLiteral("MESSAGE_STATUS = 3"));
            return sent < 0 ? sent : std::max<qint64>(0, n - sent);
        };
        if (m_queue.waitUntilNone(left, 20, m_o.stallMs))
            return true;
        fail(QStringLiteral("not %1 rows at 3: ").arg(n) + m_queue.errorString());
        return false;
    }

    bool waitFor(const std::function<bool()> &done, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs)
                return false;
            SendBenchQueue::pump(20);
        }
        return true;
    }

    QList<Row> rows()
    {
        QList<Row> result;
        QSqlQuery q(m_queue.database());
        q.prepare(QStringLiteral("SELECT ID, CUSTOM_ID, MESSAGE_STATUS, TRY_COUNT, ERROR_CODE, SMSC_ID, MESSAGE_TEXT "
                                 "FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? ORDER BY ID"));
        q.addBindValue(m_account);
        if (!q.exec()) {
            fail(QStringLiteral("the rows could not be read"));
            return result;
        }
        while (q.next()) {
            Row r;
            const QString custom = q.value(1).toString();
            r.poison = custom.startsWith(QLatin1Char('p'));
            r.index = custom.mid(1).toLongLong();
            r.id = q.value(0).toInt();
            r.status = q.value(2).toInt();
            r.tries = q.value(3).toInt();
            r.errorCode = q.value(4).toInt();
            r.smscId = q.value(5).toString();
            r.text = q.value(6).toString();
            result << r;
        }
        expect(result.size() == m_o.rows, QStringLiteral("%1 rows of %2 in the pool").arg(result.size()).arg(m_o.rows));
        return result;
    }

    QHash<int, Notifications> notifications()
    {
        QHash<int, Notifications> result;
        QSqlQuery q(m_queue.database());
        q.prepare(QStringLiteral("SELECT MESSAGE_ID, COUNT(*), SUM(MESSAGE_TEXT LIKE ?), SUM(MESSAGE_TEXT LIKE ?), "
                                 "SUM(MESSAGE_TEXT LIKE ?) FROM SMS_USERMESSAGE WHERE ACCOUNT_ID = ? GROUP BY MESSAGE_ID"));
        for (const QVariant &v : QVariantList{QStringLiteral("type:NOTIFY_SUCCESS%"), QStringLiteral("type:NOTIFY_FAILURE%"),
                                              QStringLiteral("type:NOTIFY_DELIVERED%"), m_account})
            q.addBindValue(v);
        if (!q.exec()) {
            fail(QStringLiteral("the notifications could not be read"));
            return result;
        }
        m_r.notifications = 0;
        while (q.next()) {
            Notifications &n = result[q.value(0).toInt()];
            n.total = q.value(1).toInt();
            n.success = q.value(2).toInt();
            n.failure = q.value(3).toInt();
            n.delivered = q.value(4).toInt();
            m_r.notifications += n.total;
        }
        return result;
    }

    // Every good row accepted once at the peer and tried within NO_OF_TRY;
    // the figures of the line.
    void checkSent(const QList<Row> &all, int endStatus, bool onceTried)
    {
        const SmscPeer::Counts counts = m_peer.counts();
        expect(counts.ok, QStringLiteral("the peer gave no counts"));
        m_r.accepted = counts.accepted;
        Tally notOnce(QStringLiteral("rows not accepted exactly once at the peer"));
        Tally notAtEnd(QStringLiteral("rows not at %1").arg(endStatus));
        Tally tries(onceTried ? QStringLiteral("rows tried more than once") : QStringLiteral("rows tried 0 or more than 3 times"));
        m_r.notSent = 0;
        m_r.resent = 0;
        m_r.duplicates = 0;
        for (const Row &r : all) {
            if (r.poison)
                continue;
            const int accepted = counts.byText.value(r.text);
            m_r.duplicates += accepted > 1 ? 1 : 0;
            m_r.resent += r.tries > 1 ? 1 : 0;
            m_r.notSent += r.status != endStatus ? 1 : 0;
            notOnce.check(accepted == 1, QStringLiteral("row %1 accepted %2 times").arg(r.id).arg(accepted));
            notAtEnd.check(r.status == endStatus, QStringLiteral("row %1 at %2").arg(r.id).arg(r.status));
            tries.check(onceTried ? r.tries == 1 : (r.tries >= 1 && r.tries <= 3),
                        QStringLiteral("row %1 tried %2 times").arg(r.id).arg(r.tries));
        }
        notOnce.report(m_r.failures);
        notAtEnd.report(m_r.failures);
        tries.report(m_r.failures);
    }

    // One notification per good row and outcome (each of kinds once, nothing else).
    void checkNotifications(const QList<Row> &all, bool delivered)
    {
        const QHash<int, Notifications> n = notifications();
        Tally wrong(QStringLiteral("rows without exactly one notification per outcome"));
        qint64 expected = 0;
        for (const Row &r : all) {
            if (r.poison)
                continue;
            const Notifications &of = n.value(r.id);
            const int kinds = delivered ? 2 : 1;
            expected += kinds;
            wrong.check(of.success == 1 && of.delivered == (delivered ? 1 : 0) && of.total == kinds,
                        QStringLiteral("row %1: %2 notifications, %3 success, %4 delivered")
                            .arg(r.id)
                            .arg(of.total)
                            .arg(of.success)
                            .arg(of.delivered));
        }
        wrong.report(m_r.failures);
        if (m_r.scenario != Scenario::PoisonRows)
            expect(m_r.notifications == expected,
                   QStringLiteral("%1 notifications for %2 expected").arg(m_r.notifications).arg(expected));
    }

    void checkStillBound()
    {
        expect(m_worker.call([](CService &s) { return s.sessionIsUp(); }), QStringLiteral("the session is not up"));
        expect(waitFor([&] { return accountState() == 1; }, 8000),
               QStringLiteral("the account's STATE is %1, not 1").arg(accountState()));
    }

    qint64 accountState() { return m_queue.scalar(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {m_account}); }

    QStringList logLines()
    {
        const QString path = m_worker.call([](CService &s) { return s.connectionLogPath(); });
        QFile log(RotatingLog::liveFileName(path));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    }

    void finish()
    {
        m_r.seconds = m_clock.nsecsElapsed() / 1e9;
    }

    // --- the scenarios -----------------------------------------------------------------------

    void smscDrop()
    {
        if (!prepare(m_o.connection))
            return;
        const qint64 third = std::max<qint64>(1, m_o.rows / 3);
        // two drops: each time a third answered, the rest of that session left unanswered, then closed
        if (!expect(m_peer.set({{"answer_then_close", third}, {"answer_then_close_times", 2}, {"close_delay_ms", 30}}),
                    QStringLiteral("the peer took no knobs"))
            || !queue(true) || !startWorker())
            return;
        if (!waitForNone(QStringLiteral("MESSAGE_STATUS <> 3"), QStringLiteral("rows not at 3")))
            return;
        finish();
        const qint32 disconnects = m_worker.call([](CService &s) { return s.DisconnectCount(); });
        expect(disconnects == 2, QStringLiteral("DisconnectCount %1, not 2").arg(disconnects));
        checkStillBound();
        const QList<Row> all = rows();
        checkSent(all, 3, false);

        // What the peer saw per session: the first one's answers were recorded,
        // what each drop left unanswered went again.
        QHash<QString, const Row *> byText;
        QSet<QString> sentOnce; // SMSC_ID of rows at 3 tried once
        for (const Row &r : all) {
            byText.insert(r.text, &r);
            if (r.status == 3 && r.tries == 1)
                sentOnce.insert(r.smscId);
        }
        int firstSession = 0;
        QHash<int, QHash<int, QString>> submitted; // session -> sequence -> text
        QHash<int, QSet<int>> answered;            // session -> sequences answered
        QStringList firstIds;
        for (const QJsonObject &e : m_peer.events()) {
            const QString event = e.value(QStringLiteral("event")).toString();
            const QString command = e.value(QStringLiteral("command")).toString();
            const int session = e.value(QStringLiteral("session")).toInt();
            const int sequence = e.value(QStringLiteral("sequence_number")).toInt();
            if (event == QLatin1String("sent") && command.startsWith(QLatin1String("bind_"))
                && e.value(QStringLiteral("command_status")).toInt() == 0 && (firstSession == 0 || session < firstSession))
                firstSession = session;
            if (event == QLatin1String("pdu") && command == QLatin1String("submit_sm"))
                submitted[session].insert(sequence, QString::fromLatin1(QByteArray::fromHex(
                                                        e.value(QStringLiteral("short_message_hex")).toString().toLatin1())));
            if (event == QLatin1String("sent") && command == QLatin1String("submit_sm_resp")) {
                answered[session].insert(sequence);
                if (e.value(QStringLiteral("command_status")).toInt() == 0 && session == firstSession)
                    firstIds << e.value(QStringLiteral("fields")).toObject().value(QStringLiteral("message_id")).toString();
            }
        }
        int droppedSessions = 0;
        Tally notAgain(QStringLiteral("rows left unanswered by a drop and not tried again"));
        for (auto s = submitted.cbegin(); s != submitted.cend(); ++s) {
            bool unanswered = false;
            for (auto it = s.value().cbegin(); it != s.value().cend(); ++it) {
                if (answered.value(s.key()).contains(it.key()))
                    continue;
                unanswered = true;
                const Row *r = byText.value(it.value());
                notAgain.check(r && r->tries >= 2, it.value());
            }
            droppedSessions += unanswered ? 1 : 0;
        }
        notAgain.report(m_r.failures);
        expect(droppedSessions == 2, QStringLiteral("%1 sessions left submits unanswered, not 2").arg(droppedSessions));
        expect(firstIds.size() == third,
               QStringLiteral("%1 submits answered on the first session, not %2").arg(firstIds.size()).arg(third));
        Tally lost(QStringLiteral("answers of the first session not recorded at 3 with one try"));
        for (const QString &id : std::as_const(firstIds))
            lost.check(sentOnce.contains(id), id);
        lost.report(m_r.failures);

        // receipts after the reconnects settle every row
        Tally refused(QStringLiteral("receipts the peer could not send"));
        for (const Row &r : all)
            refused.check(m_peer.sendReceipt(r.smscId) > 0, r.smscId);
        refused.report(m_r.failures);
        waitForNone(QStringLiteral("MESSAGE_STATUS <> 4"), QStringLiteral("rows not at 4 after their receipts"));
        m_worker.stop(); // its last group written
        checkNotifications(rows(), true);
    }

    void databaseRestart()
    {
        m_r.rows = m_o.rows;
        // The peer lives on this thread: its output is read while the script runs.
        auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
        OwnDbServer server(pump);
        struct StopFirst { // the worker stops before its server goes, whatever happened
            BenchWorker &worker;
            ~StopFirst() { worker.stop(); }
        } stopFirst{m_worker};
        if (!server.start()) {
            m_r.noServer = true;
            fail(QStringLiteral("no MariaDB server of its own: ") + server.errorString());
            return;
        }
        if (!prepare(server.connectionString())
            || !expect(m_peer.set({{"redeliver", true}, {"redeliver_delay_ms", 150}}), QStringLiteral("the peer took no knobs"))
            || !queue(false))
            return;
        // The message processor rides the restart too: a stored rule replies
        // to every received message, through a connection no worker sends.
        QTemporaryDir processorFolder;
        const QString processorLog = processorFolder.filePath(QStringLiteral("QOVAMessageProcessor.log"));
        QOVAMessageProcessor::CManager processor;
        struct StopProcessor {
            QOVAMessageProcessor::CManager &processor;
            ~StopProcessor() { processor.StopManager(); }
        } stopProcessor{processor};
        // A database job runs through the restart too, stopped before the server goes.
        BenchFetchJob job;
        if (!expect(job.start(server.connectionString()) && job.addRow(), job.errorString()))
            return;
        // Both before the worker: a few hundred rows would otherwise all go
        // while they start.
        if (!startProcessor(processor, server.connectionString(), processorLog) || !startWorker())
            return;
        // early: stopping the server takes a while, and a fast worker would
        // otherwise send every row before it goes.
        // Counted without reading the peer's output meanwhile (it waits in the
        // pipe and the peer's own buffer): at full speed its backlog takes
        // this thread seconds to read, long enough for every row to go.
        {
            const qint64 twentieth = std::max<qint64>(1, m_o.rows / 20);
            QElapsedTimer waited;
            waited.start();
            for (;;) {
                const qint64 sent = countWhere(QStringLiteral("MESSAGE_STATUS = 3"));
                if (sent >= twentieth)
                    break;
                if (waited.elapsed() > m_o.stallMs) {
                    fail(QStringLiteral("not %1 rows at 3 after %2 s").arg(twentieth).arg(m_o.stallMs / 1000));
                    return;
                }
                QThread::msleep(10);
            }
        }

        // MO messages arrive every 100 ms while the server goes and comes back;
        // those refused come again from the peer
        QStringList moTexts;
        QElapsedTimer lastMo;
        auto sendMo = [&] {
            const QString text = QStringLiteral("mo %1 %2").arg(m_account).arg(moTexts.size());
            moTexts << text;
            m_peer.command({{"cmd", "deliver_sm"},
                            {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                            {"short_message_hex", SmscPeer::hex(text.toLatin1())}});
            lastMo.start();
        };
        // The first MO goes once the stop has begun: a command to the peer
        // waits behind the events it still streams, which at full speed
        // takes seconds, long enough for every row to go.
        server.setPump([&] {
            pump();
            if ((!lastMo.isValid() || lastMo.elapsed() >= 100) && moTexts.size() < 60)
                sendMo();
        });
        const qint64 sentBefore = countWhere(QStringLiteral("MESSAGE_STATUS = 3"));

        if (!expect(server.stop(), QStringLiteral("the server did not stop: ") + server.errorString()))
            return;
        QElapsedTimer away;
        away.start();
        while (away.elapsed() < m_o.serverAwayMs) {
            pump();
            if (!lastMo.isValid() || lastMo.elapsed() >= 100)
                sendMo();
            QThread::msleep(5);
        }
        if (!expect(server.start(), QStringLiteral("the server did not start again: ") + server.errorString()))
            return;
        server.setPump(pump);
        // this connection went with the server, and the server's setting with it
        if (!expect(m_queue.open(m_connection) && (!m_o.durable || m_queue.setDurableCommits()), m_queue.errorString()))
            return;
        expect(sentBefore < m_o.rows, QStringLiteral("every row was sent before the server went"));
        expect(job.reopen() && job.addRow(), QStringLiteral("no source row for the job after the restart"));

        // no operator action: every row sent once, every MO stored, STATE 1 again
        if (!waitForNone(QStringLiteral("MESSAGE_STATUS <> 3"), QStringLiteral("rows not at 3 after the restart")))
            return;
        finish();
        const QList<Row> all = rows();
        checkSent(all, 3, true);
        auto storedOf = [&](const QString &text) {
            return m_queue.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE MESSAGE_TEXT = ?"), {text});
        };
        waitFor(
            [&] {
                for (const QString &t : std::as_const(moTexts))
                    if (storedOf(t) <= 0)
                        return false;
                return true;
            },
            15000);
        Tally notStored(QStringLiteral("MO messages not stored once or twice"));
        QStringList twice;
        for (const QString &t : std::as_const(moTexts)) {
            const qint64 n = storedOf(t);
            notStored.check(n == 1 || n == 2, QStringLiteral("%1 stored %2 times").arg(t).arg(n));
            if (n == 2)
                twice << QLatin1Char('"') + t + QLatin1Char('"');
        }
        notStored.report(m_r.failures);
        const QStringList log = logLines();
        const qint64 mayBeTwice = log.filter(QStringLiteral("it may be stored twice")).size();
        expect(twice.size() <= mayBeTwice, QStringLiteral("%1 MO messages of %2 stored twice (%3), %4 told in the log")
                                                .arg(twice.size())
                                                .arg(moTexts.size())
                                                .arg(twice.join(QStringLiteral(", ")))
                                                .arg(mayBeTwice));
        const qint64 restored = log.filter(QStringLiteral("Database connection restored.")).size();
        expect(restored == 1, QStringLiteral("\"Database connection restored.\" logged %1 times").arg(restored));
        checkStillBound();
        job.check(m_r.failures, int(m_o.stallMs));
        checkProcessor(processor, processorLog);
        m_worker.stop(); // its last group written
        checkNotifications(all, false);
        expect(accountState() == 0, QStringLiteral("STATE %1 after the stop, not 0").arg(accountState()));
    }

    // A poll a second (five rows a pass), one rule replying to every
    // received message through a connection of its own.
    bool startProcessor(QOVAMessageProcessor::CManager &processor, const QString &connection, const QString &log)
    {
        m_replyAccount = m_queue.addAccount(1, {{"NAME", QStringLiteral("Bench replies %1").arg(m_account)}});
        StoredRule rule;
        rule.reply = StoredRule::Reply{QStringLiteral("bench rule reply"), QString::number(m_replyAccount)};
        QString error;
        const auto query = writeQueryParam(rule, &error);
        const auto action = writeActionParam(rule, &error);
        if (!expect(m_replyAccount != 0, m_queue.errorString()) || !expect(query && action, error)
            || !expect(m_queue.exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES (1)")),
                       m_queue.errorString())
            || !expect(m_queue.exec(QStringLiteral("INSERT INTO SMS_RULES (NAME, PRIORITY, ACTIVE, DELETED, QUERYPARAM, "
                                                   "ACTIONPARAM) VALUES ('reply', 1, 1, 0, ?, ?)"),
                                    {*query, *action}),
                       m_queue.errorString()))
            return false;
        processor.StartManager(QStringLiteral("5"), callerIdentity(), QStringLiteral("MYSQL"), connection, log);
        return expect(processor.Status() == 1, QStringLiteral("the message processor did not start"));
    }

    // Every received message got its rule's reply once, the processor says
    // it is running, and its connection came back once.
    void checkProcessor(QOVAMessageProcessor::CManager &processor, const QString &log)
    {
        const auto waiting = [&] {
            return m_queue.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT = 0"));
        };
        if (!m_queue.waitUntilNone(waiting, 50, m_o.stallMs)) {
            fail(QStringLiteral("received messages left without their rule after the restart: ") + m_queue.errorString());
            return;
        }
        const qint64 received = m_queue.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN"));
        const qint64 ruled = m_queue.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT = 2"));
        const qint64 replies = m_queue.scalar(
            QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ? AND MESSAGE_TEXT = 'bench rule reply'"),
            {m_replyAccount});
        expect(ruled == received, QStringLiteral("%1 of %2 received messages at RULESTAT 2").arg(ruled).arg(received));
        expect(replies == received, QStringLiteral("%1 rule replies for %2 received messages").arg(replies).arg(received));
        expect(processor.Status() == 1, QStringLiteral("the processor's Status is %1, not 1").arg(processor.Status()));
        QFile file(RotatingLog::liveFileName(log));
        const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const qint64 back = text.count(ReconnectingConnection::backLine());
        expect(back == 1, QStringLiteral("the processor's connection came back %1 times, not once").arg(back));
    }

    void poisonRows()
    {
        const QString refusedNumber = QStringLiteral("4915559900");
        if (!prepare(m_o.connection)
            || !expect(m_peer.set({{"submit_rules", QJsonArray{QJsonObject{{"status", 0x45}, {"destination", refusedNumber}}}}}),
                       QStringLiteral("the peer took no knobs")))
            return;
        // Poison rows spread among the good ones, each kind in turn: a Null
        // column (TRY_COUNT is NOT NULL in the schema), a non-numeric number,
        // a number the SMSC refuses.
        static const char *const nullColumns[] = {"MESSAGE_TEXT", "MESSAGE_TO", "USER_ID", "AGENT_ID", "ADDR_TON", "ADDR_NPI"};
        static const int columnAt[] = {4, 3, 1, 2, 5, 6};
        constexpr int NotNumeric = 6, Refused = 7, Kinds = Refused + 1;
        const qint64 spacing = std::clamp<qint64>(m_o.rows / Kinds, 2, 250);
        auto kindOf = [&](qint64 i) { return i % spacing == spacing / 2 ? int((i / spacing) % Kinds) : -1; };
        const bool queued = queue(false, [&](qint64 i, QVariantList &v) {
            const int kind = kindOf(i);
            if (kind < 0)
                return false;
            if (kind < NotNumeric)
                v[columnAt[kind]] = QVariant();
            else
                v[3] = kind == NotNumeric ? QStringLiteral("12.5") : refusedNumber;
            return true;
        });
        if (!queued || !startWorker())
            return;
        if (!waitForNone(QStringLiteral("((CUSTOM_ID LIKE ? AND MESSAGE_STATUS <> 3) OR "
                                        "(CUSTOM_ID LIKE ? AND NOT (MESSAGE_STATUS = 2 AND TRY_COUNT = 3)))"),
                         QStringLiteral("rows not done"), {QStringLiteral("g%"), QStringLiteral("p%")}))
            return;
        finish();
        SendBenchQueue::pump(3 * CTimeout::timeUnitMs()); // three more polls: nothing of it comes back

        const QList<Row> all = rows();
        checkSent(all, 3, false);
        checkStillBound();
        const QStringList log = logLines();
        m_worker.stop(); // its last group written
        checkNotifications(all, false);
        const QHash<int, Notifications> told = notifications();
        QHash<QString, int> logged; // "id column" of the Null lines, id of the not-numeric ones
        static const QRegularExpression nullLine(QStringLiteral("MESSAGE_ID : (\\d+) column (\\w+) is Null\\."));
        static const QRegularExpression numberLine(QStringLiteral("Mobile number not numeric\\. MESSAGE_ID : (\\d+)$"));
        for (const QString &line : log) {
            const QString trimmed = line.trimmed();
            QRegularExpressionMatch m = nullLine.match(trimmed);
            if (m.hasMatch())
                ++logged[m.captured(1) + QLatin1Char(' ') + m.captured(2)];
            m = numberLine.match(trimmed);
            if (m.hasMatch())
                ++logged[m.captured(1)];
        }
        Tally wrong(QStringLiteral("poison rows not failed as they should be"));
        qint64 refusedRows = 0;
        for (const Row &r : all) {
            if (!r.poison)
                continue;
            const int kind = kindOf(r.index);
            const Notifications n = told.value(r.id);
            const QString id = QString::number(r.id);
            QString why;
            if (r.status != 2 || r.tries != 3)
                why = QStringLiteral("at %1 after %2 tries").arg(r.status).arg(r.tries);
            if (kind < NotNumeric) {
                const QString column = QString::fromLatin1(nullColumns[kind]);
                if (logged.value(id + QLatin1Char(' ') + column) != 1)
                    why += QStringLiteral(" logged %1 times").arg(logged.value(id + QLatin1Char(' ') + column));
                if (n.failure != (column == QLatin1String("USER_ID") ? 0 : 1) || n.total != n.failure)
                    why += QStringLiteral(" %1 notifications").arg(n.total);
                if (!why.isEmpty())
                    why = QStringLiteral("row %1 (Null %2)").arg(id, column) + why;
            } else if (kind == NotNumeric) {
                if (r.errorCode != 11)
                    why += QStringLiteral(" ERROR_CODE %1").arg(r.errorCode);
                if (logged.value(id) != 3)
                    why += QStringLiteral(" logged %1 times").arg(logged.value(id));
                if (n.failure != 1 || n.total != 1)
                    why += QStringLiteral(" %1 notifications").arg(n.total);
                if (!why.isEmpty())
                    why = QStringLiteral("row %1 (not numeric)").arg(id) + why;
            } else {
                ++refusedRows;
                if (r.errorCode != 0x45)
                    why += QStringLiteral(" ERROR_CODE %1").arg(r.errorCode);
                if (n.failure != 1 || n.total != 1)
                    why += QStringLiteral(" %1 notifications").arg(n.total);
                if (!why.isEmpty())
                    why = QStringLiteral("row %1 (refused)").arg(id) + why;
            }
            wrong.check(why.isEmpty(), why);
        }
        wrong.report(m_r.failures);
        const int refusedSubmits = m_peer.counts().byDestination.value(refusedNumber);
        expect(refusedSubmits == 3 * refusedRows,
               QStringLiteral("%1 submits to the refused number for %2 rows, not 3 each").arg(refusedSubmits).arg(refusedRows));
    }

    // Committed (MESSAGE_STATUS, TRY_COUNT) per row.
    QHash<int, std::pair<int, int>> committedStates()
    {
        QHash<int, std::pair<int, int>> states;
        QSqlQuery q(m_queue.database());
        q.prepare(QStringLiteral("SELECT ID, MESSAGE_STATUS, TRY_COUNT FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?"));
        q.addBindValue(m_account);
        if (q.exec())
            while (q.next())
                states.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toInt()});
        return states;
    }

    // The system's account locked, or again unlocked, through the
    // administrator's connection. ALTER USER takes no bound value: the name
    // is the server's own answer to CURRENT_USER().
    bool lockSystemAccount(SendBenchQueue &admin, bool lock)
    {
        QSqlQuery q(m_queue.database());
        if (!q.exec(QStringLiteral("SELECT CURRENT_USER()")) || !q.next())
            return expect(false, QStringLiteral("the system's account is not known"));
        const QString account = q.value(0).toString();
        const qsizetype at = account.lastIndexOf(QLatin1Char('@'));
        auto quoted = [](QString text) {
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("''"));
            return QLatin1Char('\'') + text + QLatin1Char('\'');
        };
        return expect(at > 0 && admin.exec(QStringLiteral("ALTER USER %1@%2 ACCOUNT %3")
                                               .arg(quoted(account.left(at)), quoted(account.mid(at + 1)),
                                                    lock ? QStringLiteral("LOCK") : QStringLiteral("UNLOCK"))),
                      admin.errorString());
    }

    // other: the worker's second write connection goes instead of its main
    // one; the main one's share of that group may then stay committed.
    void connectionKilled(bool other)
    {
        // A third first; the rest once the kill is armed, so the groups it
        // waits for come after it however fast the first third goes.
        const qint64 third = std::max<qint64>(1, m_o.rows / 3);
        if (!prepare(m_o.connection) || !queue(false, {}, 0, third) || !startWorker())
            return;
        SendBenchQueue admin;
        const bool locking = !m_o.adminConnection.isEmpty();
        if (locking && !expect(admin.open(m_o.adminConnection), admin.errorString()))
            return;
        // whatever ends the scenario, the account is usable again
        std::shared_ptr<void> unlock(nullptr, [&, locking](void *) {
            if (locking)
                lockSystemAccount(admin, false);
        });
        const QList<qint64> ids = m_worker.call([](CService &s) { return s.database().writeConnectionIds(); });
        const qint64 connectionId = ids.value(other ? 1 : 0, -1);
        if (!expect(connectionId > 0, other ? QStringLiteral("the worker has no second write connection")
                                            : QStringLiteral("no connection id of the worker")))
            return;
        auto gate = std::make_shared<KillGate>();
        m_worker.call([gate](CService &s) {
            s.database().setGroupWriteHook([gate](qsizetype written) {
                if (written == 1)
                    ++gate->groups;
                if (!gate->armed || gate->fired || gate->groups < 2 || written != 10)
                    return;
                gate->fired = true;
                gate->reached.release();
                gate->proceed.tryAcquire(1, 30000);
            });
        });
        // armed once a third was sent: the kill comes in the middle of the run
        if (!waitForSent(third)) {
            gate->proceed.release();
            return;
        }
        gate->armed = true;
        if (!queue(false, {}, third)) {
            gate->proceed.release();
            return;
        }
        QHash<int, std::pair<int, int>> before; // what was committed when the connection went
        const bool reached = waitFor([&] { return gate->reached.tryAcquire(); }, 10000);
        if (reached) {
            before = committedStates();
            if (locking)
                lockSystemAccount(admin, true);
            // KILL takes no bound value; the id is the server's own number
            expect(m_queue.exec(QStringLiteral("KILL CONNECTION %1").arg(connectionId)), m_queue.errorString());
        }
        gate->proceed.release();
        if (!expect(reached, QStringLiteral("no group of state writes after a third was sent")))
            return;
        const bool outage = waitFor([&] { return m_worker.call([](CService &s) { return s.database().inOutage(); }); }, 10000);
        m_worker.call([](CService &s) { s.database().setGroupWriteHook({}); });
        if (!expect(outage, QStringLiteral("the worker saw no outage after the kill")))
            return;

        const QHash<int, std::pair<int, int>> after = committedStates();
        qint64 changed = 0;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            changed += before.value(it.key()) != it.value() ? 1 : 0;
        expect((other || changed == 0) && after.size() == before.size(),
               QStringLiteral("%1 rows changed by the group that was being written").arg(changed));
        const QHash<QString, int> acceptedSoFar = m_peer.counts().byText;
        Tally unreached(QStringLiteral("rows at a state that was not reached"));
        Tally notDue(QStringLiteral("rows neither sent nor due again within their tries"));
        qint64 sent = 0;
        const QList<Row> atKill = rows();
        for (const Row &r : atKill) {
            if (r.status == 3) {
                ++sent;
                unreached.check(acceptedSoFar.value(r.text) == 1,
                                QStringLiteral("row %1 at 3, accepted %2 times").arg(r.id).arg(acceptedSoFar.value(r.text)));
            } else {
                notDue.check((r.status == 0 || r.status == 1) && r.tries < 3,
                             QStringLiteral("row %1 at %2 after %3 tries").arg(r.id).arg(r.status).arg(r.tries));
            }
        }
        unreached.report(m_r.failures);
        notDue.report(m_r.failures);
        expect(sent > 0, QStringLiteral("no earlier group stayed"));
        const qsizetype held = m_worker.call([](CService &s) { return s.database().heldWrites().size(); });
        expect(held > 0, QStringLiteral("the group was not held for the end of the outage"));

        // back: the held states are written; nothing is sent twice
        unlock.reset();
        m_worker.call([](CService &s) { s.database().tryReopen(); });
        if (!expect(!m_worker.call([](CService &s) { return s.database().inOutage(); }),
                    QStringLiteral("the connection did not come back")))
            return;
        if (!waitForNone(QStringLiteral("MESSAGE_STATUS <> 3"), QStringLiteral("rows not at 3 after the outage")))
            return;
        finish();
        m_worker.stop();
        const QList<Row> all = rows();
        checkSent(all, 3, true);
        checkNotifications(all, false);
    }

    const SmppFaultBench::Options &m_o;
    SmppFaultBench::Result m_r;
    QString m_connection;
    qint32 m_replyAccount = 0;
    SendBenchQueue m_queue;
    SmscPeer m_peer;         // not quiet: the checks read its counts per text and its events
    BenchWorker m_worker;    // goes before the peer and the connection
    qint32 m_account = 0;
    QElapsedTimer m_clock;
};

} // namespace

QList<Scenario> SmppFaultBench::scenarios()
{
    return {Scenario::SmscDrop, Scenario::DatabaseRestart, Scenario::PoisonRows, Scenario::ConnectionKilled,
            Scenario::WriteConnectionKilled};
}

QString SmppFaultBench::nameOf(Scenario scenario)
{
    switch (scenario) {
    case Scenario::SmscDrop: return QStringLiteral("smsc-drop");
    case Scenario::DatabaseRestart: return QStringLiteral("db-restart");
    case Scenario::PoisonRows: return QStringLiteral("poison-rows");
    case Scenario::ConnectionKilled: return QStringLiteral("connection-killed");
    case Scenario::WriteConnectionKilled: return QStringLiteral("write-connection-killed");
    }
    return {};
}

SmppFaultBench::Result SmppFaultBench::run(Scenario scenario, const Options &options)
{
    return FaultRun(scenario, options).run();
}

QString SmppFaultBench::Result::line() const
{
    QString text = QStringLiteral("%1 %2 rows in %3 s, %4 messages/s, accepted %5, resent %6, duplicates %7, "
                                  "not at 3 %8, notifications %9: ")
                       .arg(nameOf(scenario) + QLatin1Char(':'), -18)
                       .arg(rows)
                       .arg(seconds, 0, 'f', 2)
                       .arg(perSecond(), 0, 'f', 0)
                       .arg(accepted)
                       .arg(resent)
                       .arg(duplicates)
                       .arg(notSent)
                       .arg(notifications);
    return text + (ok ? QStringLiteral("PASS") : QStringLiteral("FAIL: ") + failures.join(QStringLiteral("; ")));
}
