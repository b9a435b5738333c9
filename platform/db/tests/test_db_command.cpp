#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/db/tests/DbTestDatabase.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

class DbCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        db = std::make_unique<DbTestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(conn.open(db->connectionString())) << conn.lastError().toStdString();
        ASSERT_TRUE(conn.execute(QStringLiteral(
            "CREATE TABLE SMS_TEST (ID INT AUTO_INCREMENT PRIMARY KEY, N INT NULL, S VARCHAR(1000) NULL, "
            "L LONGTEXT NULL, Startmode VARCHAR(1) NULL) ENGINE=InnoDB")))
            << conn.lastError().toStdString();
    }

    void TearDown() override
    {
        conn.close();
        db.reset();
    }

    int count(const QString &where = QString(), const QVariantList &params = {})
    {
        const auto rows = conn.query(QStringLiteral("SELECT COUNT(*) AS C FROM SMS_TEST ") + where, params);
        return rows ? rows->toInt(QStringLiteral("C"), -1) : -1;
    }

    std::unique_ptr<DbTestDatabase> db;
    DbConnection conn;
};

TEST_F(DbCommandTest, PreparedOnceExecutedManyTimes)
{
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (N, S) VALUES (?, ?)"));
    ASSERT_TRUE(insert.isPrepared()) << insert.lastError().toStdString();
    EXPECT_EQ(insert.parameterCount(), 2);
    for (int i = 1; i <= 40; ++i) {
        ASSERT_TRUE(insert.execute({i, QStringLiteral("row %1").arg(i)})) << insert.lastError().toStdString();
        EXPECT_EQ(insert.rowsAffected(), 1);
    }
    DbCommand update(conn, QStringLiteral("UPDATE SMS_TEST SET S = ? WHERE N <= ?"));
    ASSERT_TRUE(update.execute({QStringLiteral("low"), 10}));
    EXPECT_EQ(update.rowsAffected(), 10);
    // OPTION=3 of the stored string: rows matched, also when nothing changed
    ASSERT_TRUE(update.execute({QStringLiteral("low"), 10}));
    EXPECT_EQ(update.rowsAffected(), 10);

    DbCommand select(conn, QStringLiteral("SELECT N, S FROM SMS_TEST WHERE N > ? ORDER BY N"));
    for (int from : {0, 10, 39, 40}) {
        const auto rows = select.executeQuery({from});
        ASSERT_TRUE(rows) << select.lastError().toStdString();
        EXPECT_EQ(rows->recordCount(), 40 - from);
        if (!rows->isEof()) {
            EXPECT_EQ(rows->toInt(QStringLiteral("N")), from + 1);
        }
    }
}

TEST_F(DbCommandTest, WrongParameterCountAndBadStatementsFailAndLeaveTheConnectionUsable)
{
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (N, S) VALUES (?, ?)"));
    ASSERT_TRUE(insert.execute({1, QStringLiteral("a")}));
    // values of the previous execution are not carried over
    EXPECT_FALSE(insert.execute({2}));
    EXPECT_EQ(insert.lastError(), QStringLiteral("The command takes 2 parameters, 1 were given"));
    EXPECT_FALSE(insert.execute({2, QStringLiteral("b"), 3}));

    DbCommand bad(conn);
    EXPECT_FALSE(bad.prepare(QStringLiteral("SELEC N FROM SMS_TEST")));
    EXPECT_FALSE(bad.lastError().isEmpty());
    EXPECT_FALSE(bad.execute());
    EXPECT_FALSE(bad.prepare(QString())); // a dialect without text
    EXPECT_FALSE(conn.execute(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (?)"), {1}));
    EXPECT_TRUE(conn.lastError().contains(QLatin1String("NO_SUCH_TABLE"))) << conn.lastError().toStdString();
    EXPECT_EQ(count(), 1);
}

TEST_F(DbCommandTest, NullEmptyTextAndZeroStayApart)
{
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (ID, N, S) VALUES (?, ?, ?)"));
    const struct {
        int id;
        QVariant n;
        QVariant s;
        bool nullN;
        bool nullS;
    } cases[] = {
        {1, DbCommand::null<int>(), DbCommand::null<QString>(), true, true},
        {2, 0, QString(""), false, false},
        {3, QVariant(), QVariant(), true, true},
        {4, 5, QStringLiteral("x"), false, false},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(insert.execute({c.id, c.n, c.s})) << insert.lastError().toStdString();

    auto rows = conn.query(QStringLiteral("SELECT ID, N, S FROM SMS_TEST ORDER BY ID"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->recordCount(), 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_FALSE(rows->isEof());
        EXPECT_EQ(rows->isNull(QStringLiteral("N")), c.nullN);
        EXPECT_EQ(rows->isNull(QStringLiteral("S")), c.nullS);
        EXPECT_TRUE(rows->value(QStringLiteral("S")).isValid()); // Null is typed, not missing
        EXPECT_EQ(rows->text(QStringLiteral("S"), QStringLiteral("<null>")),
                  c.nullS ? QStringLiteral("<null>") : c.s.toString());
        EXPECT_EQ(rows->toInt(QStringLiteral("N"), -1), c.nullN ? -1 : c.n.toInt());
        rows->moveNext();
    }
    EXPECT_TRUE(rows->isEof());
    EXPECT_EQ(count(QStringLiteral("WHERE S IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("WHERE S = ?"), {QString("")}), 1);
    EXPECT_EQ(count(QStringLiteral("WHERE N = ?"), {0}), 1);
}

TEST_F(DbCommandTest, Utf8mb4AndLongTextsRoundTrip)
{
    QString longText;
    while (longText.size() < 300000)
        longText += QStringLiteral("Zeile %1 – ü€ 😀 ").arg(longText.size());
    const QString texts[] = {
        QStringLiteral("😀👍🏽 emoji"),
        QStringLiteral("Привет, мир"),
        QStringLiteral("مرحبا بالعالم"),
        QStringLiteral("你好，世界 𠜎"),
        QStringLiteral("नमस्ते"),
        QStringLiteral("€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ"),
        QStringLiteral("quote ' \" \\ ; -- /*"),
    };
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (N, S, L) VALUES (?, ?, ?)"));
    int n = 0;
    for (const QString &t : texts)
        ASSERT_TRUE(insert.execute({++n, t, t}));
    ASSERT_TRUE(insert.execute({++n, QStringLiteral("long"), longText}));

    DbCommand select(conn, QStringLiteral("SELECT S, L, CHAR_LENGTH(S) AS CL FROM SMS_TEST WHERE N = ?"));
    n = 0;
    for (const QString &t : texts) {
        const auto rows = select.executeQuery({++n});
        ASSERT_TRUE(rows && rows->recordCount() == 1);
        EXPECT_EQ(rows->text(QStringLiteral("S")), t);
        EXPECT_EQ(rows->text(QStringLiteral("L")), t);
        // the server counts code points: 4-byte characters arrived whole
        EXPECT_EQ(rows->toInt(QStringLiteral("CL")), int(t.toUcs4().size()));
    }
    const auto rows = select.executeQuery({++n});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->text(QStringLiteral("L")).size(), longText.size());
    EXPECT_EQ(rows->text(QStringLiteral("L")), longText);
    // and found again by a bound 4-byte text
    EXPECT_EQ(count(QStringLiteral("WHERE S = ?"), {texts[0]}), 1);
}

TEST_F(DbCommandTest, ResultSetFieldsByNameWithoutCase)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SMS_TEST (N, S, Startmode) VALUES (1, 'a', 'A'), (2, 'b', 'M')")));
    auto rows = conn.query(QStringLiteral("SELECT ID, N AS Number, Startmode, S AS Number FROM SMS_TEST ORDER BY N"));
    ASSERT_TRUE(rows) << conn.lastError().toStdString();
    EXPECT_EQ(rows->fieldNames(), (QStringList{"ID", "Number", "Startmode", "Number"}));
    EXPECT_EQ(rows->fieldCount(), 4);
    for (const char *spelling : {"Startmode", "STARTMODE", "StartMode", "startmode"})
        EXPECT_EQ(rows->fieldIndex(QString::fromLatin1(spelling)), 2) << spelling;
    EXPECT_EQ(rows->fieldIndex(QStringLiteral("NUMBER")), 1); // the first of equal names
    EXPECT_EQ(rows->fieldIndex(QStringLiteral("NOPE")), -1);
    EXPECT_FALSE(rows->value(QStringLiteral("NOPE")).isValid());

    // names equal but for case: every spelling, the later ones' own too,
    // finds the first; a name spelled as given is no shortcut past it
    const auto cased = conn.query(QStringLiteral("SELECT N AS num, S AS NUM, ID AS Num, Startmode FROM SMS_TEST"));
    ASSERT_TRUE(cased) << conn.lastError().toStdString();
    for (const char *spelling : {"num", "NUM", "Num", "nUm"})
        EXPECT_EQ(cased->fieldIndex(QString::fromLatin1(spelling)), 0) << spelling;
    EXPECT_EQ(cased->fieldIndex(QStringLiteral("startMODE")), 3);
    EXPECT_EQ(cased->text(QStringLiteral("NUM")), QStringLiteral("1"));
    EXPECT_EQ(DbResultSet().fieldIndex(QStringLiteral("num")), -1);
    EXPECT_EQ(DbResultSet().fieldCount(), 0);

    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->text(QStringLiteral("STARTMODE")), QStringLiteral("A"));
    EXPECT_EQ(rows->value(1).toInt(), 1);
    rows->moveNext();
    EXPECT_EQ(rows->text(QStringLiteral("startMode")), QStringLiteral("M"));
    const DbResultSet copy = *rows; // moves on its own
    rows->moveNext();
    EXPECT_TRUE(rows->isEof());
    EXPECT_FALSE(rows->value(0).isValid());
    rows->moveNext(); // stays at EOF
    EXPECT_TRUE(rows->isEof());
    EXPECT_FALSE(copy.isEof());
    rows->moveFirst();
    EXPECT_EQ(rows->toInt(QStringLiteral("number")), 1);

    // detached: still readable after the connection closed
    conn.close();
    EXPECT_EQ(rows->text(QStringLiteral("Startmode")), QStringLiteral("A"));
    EXPECT_EQ(copy.text(QStringLiteral("Startmode")), QStringLiteral("M"));
    ASSERT_TRUE(conn.open(db->connectionString()));

    const auto none = conn.query(QStringLiteral("SELECT * FROM SMS_TEST WHERE ID < 0"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEof());
    EXPECT_EQ(none->recordCount(), 0);
    EXPECT_TRUE(none->hasField(QStringLiteral("startmode")));
}

TEST_F(DbCommandTest, InsertReturnsTheNewIdOfItsOwnConnection)
{
    DbConnection other;
    ASSERT_TRUE(other.open(db->connectionString()));
    DbCommand otherInsert(other, QStringLiteral("INSERT INTO SMS_TEST (N) VALUES (?)"));

    DbInsertCommand insert(conn);
    ASSERT_TRUE(insert.prepare(QStringLiteral("SMS_TEST"), {"N", "S"})) << insert.lastError().toStdString();
    qint64 previous = 0;
    for (int i = 0; i < 5; ++i) {
        const auto id = insert.execute({100 + i, QStringLiteral("mine")});
        ASSERT_TRUE(id) << insert.lastError().toStdString();
        EXPECT_GT(*id, previous);
        previous = *id;
        ASSERT_TRUE(otherInsert.execute({900 + i})); // another connection's insert in between
        const auto rows = conn.query(QStringLiteral("SELECT N FROM SMS_TEST WHERE ID = ?"), {*id});
        ASSERT_TRUE(rows && !rows->isEof());
        EXPECT_EQ(rows->toInt(QStringLiteral("N")), 100 + i);
    }
    EXPECT_FALSE(insert.execute({1}));
    EXPECT_FALSE(insert.prepare(QStringLiteral("SMS_TEST"), {"N); DELETE FROM SMS_TEST; --"}));
    EXPECT_EQ(count(), 10);
}

TEST_F(DbCommandTest, StoredProcedureCallBindsItsArguments)
{
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "CREATE PROCEDURE NOTE_CALL(IN P_CODE INT, IN P_TEXT VARCHAR(100)) "
        "BEGIN INSERT INTO SMS_TEST (N, S) VALUES (P_CODE, P_TEXT); END")))
        << conn.lastError().toStdString();
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE PROCEDURE NO_ARGS() BEGIN INSERT INTO SMS_TEST (N) VALUES (-1); END")));

    const QString qualified = db->name() + QStringLiteral(".NOTE_CALL"); // as DB_PKG_NOTIFICATION.X
    ASSERT_TRUE(conn.callProcedure(qualified, {7, QStringLiteral("O'Brien'); DROP TABLE SMS_TEST; --")}))
        << conn.lastError().toStdString();
    ASSERT_TRUE(conn.callProcedure(QStringLiteral("NOTE_CALL"), {8, DbCommand::null<QString>()}));
    ASSERT_TRUE(conn.callProcedure(QStringLiteral("NO_ARGS")));
    EXPECT_EQ(count(QStringLiteral("WHERE N = 7 AND S = ?"), {QStringLiteral("O'Brien'); DROP TABLE SMS_TEST; --")}), 1);
    EXPECT_EQ(count(QStringLiteral("WHERE N = 8 AND S IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("WHERE N = -1")), 1);

    EXPECT_FALSE(conn.callProcedure(QStringLiteral("NOTE_CALL"), {1})); // wrong arity, from the server
    EXPECT_FALSE(conn.callProcedure(QStringLiteral("NOTE_CALL(1,'x'); DROP TABLE SMS_TEST; --")));
    EXPECT_EQ(conn.lastError(), QStringLiteral("\"NOTE_CALL(1,'x'); DROP TABLE SMS_TEST; --\" is not a valid procedure name"));
    EXPECT_EQ(count(), 3);
}

TEST_F(DbCommandTest, ChunkedFetchReportsProgressAndYields)
{
    const int total = 1234;
    ASSERT_TRUE(conn.beginTransaction());
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (N) VALUES (?)"));
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE(insert.execute({i}));
    ASSERT_TRUE(conn.commit());

    DbCommand select(conn, QStringLiteral("SELECT N FROM SMS_TEST WHERE N >= ? ORDER BY N"));
    QList<QPair<qint64, qint64>> reports;
    bool yielded = false;
    bool reentryRefused = false;
    DbFetchOptions options;
    options.chunkSize = 100;
    options.yieldBetweenChunks = true;
    options.progress = [&](qint64 fetched, qint64 all) { reports.append({fetched, all}); };
    // queued work runs inside the fetch's yields; the command itself is busy there
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            yielded = true;
            reentryRefused = !select.execute({0}) && select.lastError().contains(QLatin1String("fetching"));
        },
        Qt::QueuedConnection);

    const auto rows = select.executeQuery({0}, options);
    ASSERT_TRUE(rows) << select.lastError().toStdString();
    EXPECT_EQ(rows->recordCount(), total);
    EXPECT_TRUE(yielded);
    EXPECT_TRUE(reentryRefused);
    ASSERT_EQ(reports.size(), total / 100 + 1);
    for (int i = 0; i < reports.size() - 1; ++i)
        EXPECT_EQ(reports[i], (QPair<qint64, qint64>(100 * (i + 1), total)));
    EXPECT_EQ(reports.last(), (QPair<qint64, qint64>(total, total)));

    // an exact multiple of the chunk reports the total once
    reports.clear();
    options.yieldBetweenChunks = false;
    const auto part = select.executeQuery({total - 200}, options);
    ASSERT_TRUE(part);
    EXPECT_EQ(reports, (QList<QPair<qint64, qint64>>{{100, 200}, {200, 200}}));

    // no rows: a single report of nothing
    reports.clear();
    ASSERT_TRUE(select.executeQuery({total}, options));
    EXPECT_EQ(reports, (QList<QPair<qint64, qint64>>{{0, 0}}));
}

TEST_F(DbCommandTest, ChunkRowsTakeEveryRowOnceInOrderAndFalseCancels)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SMS_TEST (N, S) SELECT seq, CONCAT('r', seq) FROM seq_1_to_250")))
        << conn.lastError().toStdString();
    DbCommand select(conn, QStringLiteral("SELECT N, S FROM SMS_TEST WHERE N > ? ORDER BY N"));
    QList<int> seen;
    QList<int> sizes;
    QList<qint64> reports;
    DbFetchOptions options;
    options.chunkSize = 100;
    options.progress = [&](qint64 fetched, qint64) { reports << fetched; };
    options.chunkRows = [&](DbResultSet &&chunk) {
        sizes << chunk.recordCount();
        EXPECT_EQ(chunk.fieldNames(), (QStringList{QStringLiteral("N"), QStringLiteral("S")}));
        for (chunk.moveFirst(); !chunk.isEof(); chunk.moveNext()) {
            seen << chunk.toInt(QStringLiteral("N"));
            EXPECT_EQ(chunk.text(QStringLiteral("S")), QStringLiteral("r%1").arg(seen.last()));
        }
        return true;
    };
    const auto rest = select.executeQuery({0}, options);
    ASSERT_TRUE(rest) << select.lastError().toStdString();
    EXPECT_EQ(rest->recordCount(), 0); // the rows went to the chunks
    EXPECT_TRUE(rest->hasField(QStringLiteral("S")));
    EXPECT_EQ(sizes, (QList<int>{100, 100, 50}));
    QList<int> expected(250);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(reports, (QList<qint64>{100, 200, 250}));

    // false ends the fetch after that chunk; the command stays usable
    sizes.clear();
    reports.clear();
    options.chunkRows = [&](DbResultSet &&chunk) {
        sizes << chunk.recordCount();
        return false;
    };
    EXPECT_FALSE(select.executeQuery({0}, options));
    EXPECT_TRUE(select.lastError().contains(QLatin1String(DbFetchOptions::CancelledText)))
        << select.lastError().toStdString();
    EXPECT_EQ(sizes, (QList<int>{100}));
    EXPECT_TRUE(reports.isEmpty());
    // a refusal of the last, short chunk cancels too; no rows, no chunk
    EXPECT_FALSE(select.executeQuery({200}, options));
    EXPECT_EQ(sizes, (QList<int>{100, 50}));
    sizes.clear();
    const auto none = select.executeQuery({250}, options);
    ASSERT_TRUE(none);
    EXPECT_TRUE(sizes.isEmpty());
    EXPECT_EQ(reports, (QList<qint64>{0}));
}

TEST_F(DbCommandTest, ClosingTheConnectionDuringAFetchYieldFailsTheFetch)
{
    ASSERT_TRUE(conn.execute(QStringLiteral(
        "INSERT INTO SMS_TEST (N) SELECT seq FROM seq_1_to_500")))
        << conn.lastError().toStdString();
    DbCommand select(conn, QStringLiteral("SELECT N FROM SMS_TEST WHERE N > ?"));
    DbFetchOptions options;
    options.chunkSize = 50;
    options.yieldBetweenChunks = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { conn.close(); }, Qt::QueuedConnection);
    EXPECT_FALSE(select.executeQuery({0}, options));
    EXPECT_TRUE(select.lastError().contains(QLatin1String("closed"))) << select.lastError().toStdString();
    EXPECT_FALSE(conn.isOpen());
}

TEST_F(DbCommandTest, ScalarAndQueryOnAStatement)
{
    DbCommand scalar(conn, QStringLiteral("SELECT COUNT(*) FROM SMS_TEST WHERE N > ?"));
    const auto v = scalar.executeScalar({0});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toInt(), 0);
    DbCommand none(conn, QStringLiteral("SELECT N FROM SMS_TEST"));
    const auto empty = none.executeScalar();
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isValid()); // no row
    EXPECT_FALSE(conn.query(QStringLiteral("UPDATE SMS_TEST SET N = 1")));
    EXPECT_TRUE(conn.lastError().contains(QLatin1String("returned no rows")));
}

TEST_F(DbCommandTest, BatchOfGuardedUpdatesTellsEachRowAndCommitsOnce)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SMS_TEST (ID, N) VALUES (1, 0), (2, 0), (3, 5)")));
    DbCommand update(conn, QStringLiteral("UPDATE SMS_TEST SET S = ?, N = N + 1 WHERE ID = ? AND N = ?"));
    // row 3 misses its guard, row 1 appears twice and its second run sees the first
    const QList<QVariantList> batch{{QStringLiteral("a"), 1, 0},
                                    {QStringLiteral("b"), 2, 0},
                                    {QStringLiteral("c"), 3, 0},
                                    {QStringLiteral("d"), 1, 1}};
    const auto affected = update.executeBatch(batch);
    ASSERT_TRUE(affected) << update.lastError().toStdString();
    EXPECT_EQ(*affected, (QList<qint64>{1, 1, 0, 1}));
    EXPECT_EQ(update.rowsAffected(), 3);
    EXPECT_EQ(update.failedRow(), -1);
    EXPECT_FALSE(conn.inTransaction());

    DbConnection other; // committed: another session reads it
    ASSERT_TRUE(other.open(db->connectionString()));
    auto rows = other.query(QStringLiteral("SELECT ID, N, S FROM SMS_TEST ORDER BY ID"));
    ASSERT_TRUE(rows);
    const QList<QPair<int, QString>> expected{{2, QStringLiteral("d")}, {1, QStringLiteral("b")}, {5, QString()}};
    for (const auto &[n, text] : expected) {
        EXPECT_EQ(rows->toInt(QStringLiteral("N")), n);
        EXPECT_EQ(rows->text(QStringLiteral("S")), text);
        rows->moveNext();
    }

    const auto none = update.executeBatch({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_EQ(update.rowsAffected(), 0);
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(DbCommandTest, FailedBatchLeavesNoneOfItsRows)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SMS_TEST (ID, N) VALUES (10, 0)")));
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (ID, N) VALUES (?, ?)"));
    struct Case {
        const char *name;
        QList<QVariantList> rows;
        int failedRow;
    };
    const Case cases[] = {
        {"duplicate key in the third row", {{1, 1}, {2, 2}, {10, 3}, {4, 4}}, 2},
        {"short row, checked before any runs", {{1, 1}, {2, 2}, {3}}, -1},
    };
    for (const Case &c : cases) {
        const auto affected = insert.executeBatch(c.rows);
        EXPECT_FALSE(affected) << c.name;
        EXPECT_EQ(insert.failedRow(), c.failedRow) << c.name;
        EXPECT_FALSE(insert.lastError().isEmpty()) << c.name;
        EXPECT_FALSE(conn.inTransaction()) << c.name;
        EXPECT_EQ(count(), 1) << c.name;
    }
    // the command and the connection stay usable
    ASSERT_TRUE(insert.executeBatch({{1, 1}, {2, 2}})) << insert.lastError().toStdString();
    EXPECT_EQ(count(), 3);
}

TEST_F(DbCommandTest, BatchJoinsTheCallersTransaction)
{
    DbCommand insert(conn, QStringLiteral("INSERT INTO SMS_TEST (ID, N) VALUES (?, ?)"));
    DbConnection other;
    ASSERT_TRUE(other.open(db->connectionString()));
    auto othersCount = [&] {
        const auto rows = other.query(QStringLiteral("SELECT COUNT(*) AS C FROM SMS_TEST"));
        return rows ? rows->toInt(QStringLiteral("C"), -1) : -1;
    };

    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.executeBatch({{1, 1}, {2, 2}}));
    ASSERT_TRUE(insert.executeBatch({{3, 3}}));
    EXPECT_TRUE(conn.inTransaction()); // not committed by the batch
    EXPECT_EQ(othersCount(), 0);
    ASSERT_TRUE(conn.commit());
    EXPECT_EQ(othersCount(), 3);

    // a failure leaves the caller's transaction running for the caller to end
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.executeBatch({{4, 4}}));
    EXPECT_FALSE(insert.executeBatch({{5, 5}, {1, 1}}));
    EXPECT_EQ(insert.failedRow(), 1);
    EXPECT_TRUE(conn.inTransaction());
    ASSERT_TRUE(conn.rollback());
    EXPECT_EQ(othersCount(), 3);
}

TEST_F(DbCommandTest, ConnectionKilledInTheMiddleOfABatchKeepsNothingOfIt)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO SMS_TEST (ID, N) VALUES (1, 0), (2, 0), (3, 0)")));
    const auto self = conn.query(QStringLiteral("SELECT CONNECTION_ID() AS Id"));
    ASSERT_TRUE(self);
    const qint64 victim = self->toLongLong(QStringLiteral("Id"));
    // the second row waits in the server until the other session kills it
    DbCommand update(conn, QStringLiteral("UPDATE SMS_TEST SET N = ? WHERE ID = ? AND SLEEP(?) = 0"));
    std::unique_ptr<QThread> killer(QThread::create([&] {
        DbConnection admin;
        if (!admin.open(db->connectionString()))
            return;
        for (int i = 0; i < 1000; ++i) {
            const auto waiting = admin.query(
                QStringLiteral("SELECT COUNT(*) AS C FROM INFORMATION_SCHEMA.PROCESSLIST WHERE ID = ? AND INFO LIKE ?"),
                {victim, QStringLiteral("%SLEEP%")});
            if (waiting && waiting->toInt(QStringLiteral("C")) > 0)
                break;
            QThread::msleep(5);
        }
        // KILL takes no bound value; the id is a number read from the server
        admin.execute(QStringLiteral("KILL CONNECTION %1").arg(victim));
    }));
    killer->start();
    const auto affected = update.executeBatch({{7, 1, 0}, {7, 2, 10}, {7, 3, 0}});
    ASSERT_TRUE(killer->wait(20000));
    EXPECT_FALSE(affected);
    EXPECT_EQ(update.failedRow(), 1);
    EXPECT_FALSE(conn.inTransaction());

    conn.close();
    ASSERT_TRUE(conn.open(db->connectionString()));
    EXPECT_EQ(count(QStringLiteral("WHERE N = 0")), 3); // the first row's change went with the session
}

} // namespace
