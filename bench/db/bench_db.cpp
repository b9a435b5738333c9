// Costs of the database layer and the log writer on the send path; prints,
// asserts nothing.
//
//   bench_db [--rows N] [--lookups N] [--lines N] [--only fields|log|writes]
//
// fields: nanoseconds per field lookup by name on a 16-column result set.
// log: microseconds per line through RotatingLog and CHelper::WriteLog (a
// file in a temporary folder). writes: N single-row UPDATEs (1,000) each
// committed on its own, the same in one transaction, and the same through
// DbCommand::executeBatch; the server's innodb_flush_log_at_trx_commit is
// printed with them, since it decides what a commit costs.
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ConnectionString.h"
#include "smpp/pdu/CHelper.h"
#include "util/RotatingLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const QString &what)
{
    std::fprintf(stderr, "bench_db: %s\n", qUtf8Printable(what));
    return 1;
}

int benchFields(DbConnection &db, int lookups)
{
    const auto rows = db.query(QStringLiteral(
        "SELECT 1 AS ID, 2 AS MESSAGE_STATUS, 3 AS TRY_COUNT, 'a' AS MESSAGE_TO, 'b' AS MESSAGE_TEXT, "
        "'c' AS USER_ID, 'd' AS CUSTOM_ID, 'e' AS AGENT_ID, 'f' AS SENDER_ADDRESS, 4 AS CONNECTION_ID, "
        "5 AS MESSAGE_TYPE, 6 AS PRIORITY, 7 AS ACKREQD, 8 AS VALIDITY, 9 AS SCHEDULE_DATE, 10 AS SCHEDULE_TIME"));
    if (!rows)
        return fail(db.lastError());
    const QString names[] = {QStringLiteral("ID"),        QStringLiteral("MESSAGE_TEXT"), QStringLiteral("USER_ID"),
                             QStringLiteral("CUSTOM_ID"), QStringLiteral("AGENT_ID"),     QStringLiteral("MESSAGE_TO"),
                             QStringLiteral("SENDER_ADDRESS"), QStringLiteral("SCHEDULE_TIME")};
    const QString lowerNames[] = {QStringLiteral("id"), QStringLiteral("message_text"), QStringLiteral("schedule_time")};
    auto measure = [&](const char *label, auto &&lookup) {
        QElapsedTimer timer;
        timer.start();
        qint64 sum = 0;
        for (int i = 0; i < lookups; ++i)
            sum += lookup(i);
        const double ns = double(timer.nsecsElapsed()) / lookups;
        std::printf("fields: %-28s %8.1f ns per lookup (check %lld)\n", label, ns, static_cast<long long>(sum));
    };
    measure("fieldIndex, as written", [&](int i) { return rows->fieldIndex(names[i % 8]); });
    measure("fieldIndex, other case", [&](int i) { return rows->fieldIndex(lowerNames[i % 3]); });
    measure("text(name)", [&](int i) { return rows->text(names[i % 8]).size(); });
    return 0;
}

int benchLog(int lines)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString line = QStringLiteral("SubmitSM: sequence 12345, destination 491701234567, status 0");
    auto measure = [&](const char *label, auto &&write) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < lines; ++i)
            write();
        std::printf("log: %-30s %8.2f us per line\n", label, double(timer.nsecsElapsed()) / lines / 1000.0);
    };
    const QString plain = dir.filePath(QStringLiteral("plain.log"));
    measure("RotatingLog, one object", [&, log = RotatingLog(plain)] { log.write(line, true); });
    const QString perLine = dir.filePath(QStringLiteral("perline.log"));
    measure("RotatingLog, object per line", [&] { RotatingLog(perLine).write(line, true); });
    const QString helper = dir.filePath(QStringLiteral("helper.log"));
    measure("CHelper::WriteLog", [&] { CHelper::WriteLog(helper, line); });
    return 0;
}

int benchWrites(DbConnection &db, int count)
{
    const auto flush = db.query(QStringLiteral("SELECT @@innodb_flush_log_at_trx_commit"));
    std::printf("writes: %d single-row UPDATEs, innodb_flush_log_at_trx_commit=%s\n", count,
                flush && !flush->isEmpty() ? qUtf8Printable(flush->value(0).toString()) : "?");
    if (!db.execute(QStringLiteral("CREATE TABLE BENCH_ROWS (ID INT PRIMARY KEY, MESSAGE_STATUS INT NOT NULL "
                                   "DEFAULT 0, TRY_COUNT INT NOT NULL DEFAULT 0) ENGINE=InnoDB")))
        return fail(db.lastError());
    {
        DbCommand insert(db, QStringLiteral("INSERT INTO BENCH_ROWS (ID) VALUES (?)"));
        db.beginTransaction();
        for (int i = 0; i < count; ++i) {
            if (!insert.execute({i + 1}))
                return fail(insert.lastError());
        }
        if (!db.commit())
            return fail(db.lastError());
    }
    DbCommand update(db, QStringLiteral("UPDATE BENCH_ROWS SET MESSAGE_STATUS = ?, TRY_COUNT = TRY_COUNT + 1 "
                                        "WHERE ID = ? AND TRY_COUNT = ?"));
    if (!update.isPrepared())
        return fail(update.lastError());
    int round = 0; // every pass moves each row's TRY_COUNT on by one
    auto params = [&](int i) { return QVariantList{round + 1, i + 1, round}; };
    auto report = [&](const char *label, qint64 ns, qint64 changed) {
        const double ms = double(ns) / 1e6;
        std::printf("writes: %-26s %9.1f ms  %9.0f rows/s  (%lld rows changed)\n", label, ms, count / (ms / 1000.0),
                    static_cast<long long>(changed));
    };

    QElapsedTimer timer;
    qint64 changed = 0;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (!update.execute(params(i)))
            return fail(update.lastError());
        changed += update.rowsAffected();
    }
    report("each committed", timer.nsecsElapsed(), changed);
    ++round;

    changed = 0;
    timer.restart();
    if (!db.beginTransaction())
        return fail(db.lastError());
    for (int i = 0; i < count; ++i) {
        if (!update.execute(params(i)))
            return fail(update.lastError());
        changed += update.rowsAffected();
    }
    if (!db.commit())
        return fail(db.lastError());
    report("one transaction", timer.nsecsElapsed(), changed);
    ++round;

    QList<QVariantList> batch;
    batch.reserve(count);
    for (int i = 0; i < count; ++i)
        batch.append(params(i));
    timer.restart();
    const auto affected = update.executeBatch(batch);
    const qint64 batchNs = timer.nsecsElapsed();
    if (!affected)
        return fail(update.lastError());
    report("executeBatch", batchNs, update.rowsAffected());
    ++round;

    // groups of 50 rows, each its own batch and commit: the cost of a short interval's group
    timer.restart();
    changed = 0;
    for (int start = 0; start < count; start += 50) {
        batch.clear();
        for (int i = start; i < qMin(count, start + 50); ++i)
            batch.append(params(i));
        if (!update.executeBatch(batch))
            return fail(update.lastError());
        changed += update.rowsAffected();
    }
    report("executeBatch, groups of 50", timer.nsecsElapsed(), changed);

    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000;
    int lookups = 2000000;
    int lines = 20000;
    QString only;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rows")
            rows = args[i + 1].toInt();
        else if (args[i] == u"--lookups")
            lookups = args[i + 1].toInt();
        else if (args[i] == u"--lines")
            lines = args[i + 1].toInt();
        else if (args[i] == u"--only")
            only = args[i + 1];
    }

    if (only.isEmpty() || only == u"log") {
        if (const int rc = benchLog(lines))
            return rc;
    }
    if (only == u"log")
        return 0;

    const QString server = qEnvironmentVariable("QOVA_TEST_DB");
    if (server.isEmpty()) {
        std::printf("skipped: QOVA_TEST_DB is not set (no database server)\n");
        return 0;
    }
    const QString name = QStringLiteral("qova_bench_db_%1").arg(QCoreApplication::applicationPid());
    DbConnection admin;
    if (!admin.open(server))
        return fail(admin.lastError());
    // the name is ours and an identifier; DDL takes no bound names
    if (!admin.execute(QStringLiteral("CREATE DATABASE `%1`").arg(name)))
        return fail(admin.lastError());
    int rc = 0;
    {
        ConnectionString cs(server);
        cs.setValue(QStringLiteral("DATABASE"), name);
        DbConnection db;
        if (!db.open(cs.toString()))
            rc = fail(db.lastError());
        if (rc == 0 && (only.isEmpty() || only == u"fields"))
            rc = benchFields(db, lookups);
        if (rc == 0 && (only.isEmpty() || only == u"writes"))
            rc = benchWrites(db, rows);
    }
    admin.execute(QStringLiteral("DROP DATABASE `%1`").arg(name));
    return rc;
}
