// Reassembly of received messages through the staging table, on MariaDB.

#include "testing/db/TestDatabase.h"
#include "workers/common/ReceivedMessageStore.h"
#include "workers/common/WorkerDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

using Outcome = ReceivedMessageStore::Outcome;

CMessage part(const QString &text, int ref, int total, int seq, const QString &from = QStringLiteral("4915550001"),
              const QString &to = QStringLiteral("1234"))
{
    CMessage m;
    m.ShortMessage = text;
    m.Source_Number = from;
    m.Dest_Number = to;
    m.concat_msg_ref_num = ref;
    m.concat_total_segments = total;
    m.concat_segment_seqnum = seq;
    return m;
}

struct InRow {
    int account;
    QString text, to;
    int ref, total, seq, all;
};

QList<InRow> inbox(TestDatabase &tdb)
{
    QList<InRow> rows;
    QSqlQuery q = tdb.exec(QStringLiteral("SELECT ACCOUNT_ID, MESSAGE_TEXT, COALESCE(MESSAGE_TO, '-'), MSG_REF_NUM, "
                                          "MSG_TOTAL_SEQ, MSG_SEQ_NUM, MSG_ALLRECVD FROM SMS_MESSAGE_POOL_IN ORDER BY ID"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                     q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
    return rows;
}

// Moves every staged part's receive time back by this much, as if it had
// come that much earlier by the database's clock (a wall-clock time, so
// reckoned without daylight-saving shifts).
void ageParts(TestDatabase &tdb, qint64 seconds)
{
    if (seconds == 0)
        return;
    QList<std::pair<qint64, QDateTime>> parts;
    QSqlQuery q = tdb.exec(QStringLiteral("SELECT ID, RECEIVE_DATE, RECEIVE_TIME FROM SMS_MESSAGE_PARTS_IN"));
    while (q.next())
        parts.append({q.value(0).toLongLong(),
                      QDateTime(q.value(1).toDate(), QTime::fromString(q.value(2).toString(), QStringLiteral("HH:mm:ss")),
                                Qt::UTC)
                          .addSecs(-seconds)});
    for (const auto &[id, at] : parts)
        tdb.exec(QStringLiteral("UPDATE SMS_MESSAGE_PARTS_IN SET RECEIVE_DATE = ?, RECEIVE_TIME = ? WHERE ID = ?"),
                 {at.date(), at.time().toString(QStringLiteral("HH:mm:ss")), id});
}

class StoreTest : public ::testing::Test
{
protected:
    void open(TestDatabase &tdb, bool smpp = true)
    {
        ASSERT_TRUE(db.open(tdb.connectionString())) << db.lastError().description.toStdString();
        ASSERT_TRUE(db.prepareCommands(QStringLiteral("MYSQL"), smpp, 10));
    }
    WorkerDatabase db;
};

TEST_F(StoreTest, PartsInAnyOrderGiveOneCompleteRow)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    ReceivedMessageStore store(db, 7, true);
    struct Case {
        const char *name;
        QList<int> order;
    };
    const Case cases[] = {{"1 2 3", {1, 2, 3}}, {"3 1 2", {3, 1, 2}}, {"2 before 1", {2, 3, 1}}};
    int ref = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tdb.truncateAll();
        ++ref;
        for (int seq : c.order) {
            EXPECT_EQ(store.store(part(QStringLiteral("p%1 ").arg(seq), ref, 3, seq, QStringLiteral("111"),
                                       seq == 1 ? QStringLiteral("to1") : QStringLiteral("other"))),
                      Outcome::Stored);
            EXPECT_EQ(inbox(tdb).size(), seq == c.order.last() ? 1 : 0);
        }
        const QList<InRow> rows = inbox(tdb);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].text, QStringLiteral("p1 p2 p3 "));
        EXPECT_EQ(rows[0].to, QStringLiteral("to1"));
        EXPECT_EQ(rows[0].account, 7);
        EXPECT_EQ(rows[0].ref, ref);
        EXPECT_EQ(rows[0].total, 3);
        EXPECT_EQ(rows[0].seq, 3);
        EXPECT_EQ(rows[0].all, 1);
    }
}

TEST_F(StoreTest, SinglesRepeatsAndAccounts)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    ReceivedMessageStore a(db, 1, true);
    ReceivedMessageStore b(db, 2, true);

    // one part: 0/1/1/1, apostrophes and UCS-2 kept
    const QString single = QStringLiteral("it's \u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600 ends @");
    EXPECT_EQ(a.store(part(single, 0, 1, 1)), Outcome::Stored);
    // values that cannot be a part go in as one part
    EXPECT_EQ(a.store(part(QStringLiteral("odd"), 5, 2, 3)), Outcome::Stored);
    EXPECT_EQ(a.store(part(QStringLiteral("zero"), 5, 3, 0)), Outcome::Stored);

    // a repeated part, a repeat after completion, and the same sender and
    // reference on another account
    EXPECT_EQ(a.store(part(QStringLiteral("A1'"), 9, 2, 1)), Outcome::Stored);
    EXPECT_EQ(b.store(part(QStringLiteral("B1"), 9, 2, 1)), Outcome::Stored);
    EXPECT_EQ(a.store(part(QStringLiteral("A1'"), 9, 2, 1)), Outcome::Stored);
    EXPECT_EQ(a.store(part(QStringLiteral("A2"), 9, 2, 2)), Outcome::Stored);
    EXPECT_EQ(a.store(part(QStringLiteral("A2"), 9, 2, 2)), Outcome::Stored);   // after completion
    EXPECT_EQ(a.store(part(QStringLiteral("A1'"), 9, 2, 1)), Outcome::Stored);  // after completion
    EXPECT_EQ(b.store(part(QStringLiteral("B2"), 9, 2, 2)), Outcome::Stored);

    const QList<InRow> rows = inbox(tdb);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].text, single);
    EXPECT_EQ(QList<int>({rows[0].ref, rows[0].total, rows[0].seq, rows[0].all}), QList<int>({0, 1, 1, 1}));
    EXPECT_EQ(rows[1].text, QStringLiteral("odd"));
    EXPECT_EQ(rows[1].total, 1);
    EXPECT_EQ(rows[2].text, QStringLiteral("zero"));
    EXPECT_EQ(rows[3].text, QStringLiteral("A1'A2"));
    EXPECT_EQ(rows[3].account, 1);
    EXPECT_EQ(rows[4].text, QStringLiteral("B1B2"));
    EXPECT_EQ(rows[4].account, 2);

    // the reference reused for a new message after completion starts anew
    EXPECT_EQ(a.store(part(QStringLiteral("N1"), 9, 2, 1)), Outcome::Stored);
    EXPECT_EQ(a.store(part(QStringLiteral("N2"), 9, 2, 2)), Outcome::Stored);
    EXPECT_EQ(inbox(tdb).last().text, QStringLiteral("N1N2"));
}

// A sender reusing its 8-bit reference may repeat a part's text: only a
// repeat within minutes of the first copy is a redelivery.
TEST_F(StoreTest, RepeatedPartIsARedeliveryOnlyWithinTheWindow)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    struct Step {
        const char *text;
        int seq;
        qint64 laterSeconds; // since the first step: the parts stored before are made this much older
    };
    struct Case {
        const char *name;
        QList<Step> steps;
        QStringList stored; // joined rows, all complete
    };
    const qint64 window = ReceivedMessageStore::RedeliveryWindowSeconds;
    const qint64 hour = 3600;
    const Case cases[] = {
        {"redelivery within the window", {{"hello ", 1, 0}, {"world", 2, 0}, {"hello ", 1, 60}, {"world", 2, window - 60}},
         {"hello world"}},
        {"last part redelivered", {{"hello ", 1, 0}, {"world", 2, 0}, {"world", 2, 0}}, {"hello world"}},
        {"same message an hour later", {{"hello ", 1, 0}, {"world", 2, 0}, {"hello ", 1, hour}, {"world", 2, hour}},
         {"hello world", "hello world"}},
        {"an hour later, last part first", {{"hello ", 1, 0}, {"world", 2, 0}, {"world", 2, hour}, {"hello ", 1, hour}},
         {"hello world", "hello world"}},
        {"sharing one part's text", {{"hello ", 1, 0}, {"world", 2, 0}, {"hello ", 1, hour}, {"there", 2, hour}},
         {"hello world", "hello there"}},
        {"sharing the last part's text", {{"hello ", 1, 0}, {"world", 2, 0}, {"bye ", 1, hour}, {"world", 2, hour}},
         {"hello world", "bye world"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tdb.truncateAll();
        ReceivedMessageStore store(db, 4, true);
        qint64 aged = 0;
        for (const Step &step : c.steps) {
            ageParts(tdb, step.laterSeconds - aged);
            aged = step.laterSeconds;
            EXPECT_EQ(store.store(part(QLatin1String(step.text), 77, 2, step.seq)), Outcome::Stored) << step.text;
        }
        QStringList texts;
        for (const InRow &row : inbox(tdb)) {
            texts << row.text;
            EXPECT_EQ(row.all, 1);
            EXPECT_EQ(row.ref, 77);
        }
        EXPECT_EQ(texts, c.stored);
        EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_PARTS_IN WHERE COMPLETED = 0")).toInt(), 0);
    }
}

TEST_F(StoreTest, ModemFormKeepsTheFinalAt)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb, false);
    ReceivedMessageStore store(db, 3, false);
    EXPECT_EQ(store.store(part(QStringLiteral("mail me @"), 0, 1, 1)), Outcome::Stored);
    EXPECT_EQ(store.store(part(QStringLiteral("a@"), 4, 2, 2)), Outcome::Stored);
    EXPECT_EQ(store.store(part(QStringLiteral("b@"), 4, 2, 1)), Outcome::Stored);
    const QList<InRow> rows = inbox(tdb);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text, QStringLiteral("mail me @"));
    EXPECT_EQ(rows[0].to, QStringLiteral("-"));
    EXPECT_EQ(rows[1].text, QStringLiteral("b@a@"));
}

TEST_F(StoreTest, IncompleteMessageAfterTheAgeLimit)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    ReceivedMessageStore store(db, 1, true);
    EXPECT_EQ(store.store(part(QStringLiteral("three "), 2, 3, 3)), Outcome::Stored);
    EXPECT_EQ(store.store(part(QStringLiteral("one "), 2, 3, 1)), Outcome::Stored);
    EXPECT_EQ(store.store(part(QStringLiteral("x1"), 3, 2, 1)), Outcome::Stored);
    EXPECT_EQ(store.store(part(QStringLiteral("x2"), 3, 2, 2)), Outcome::Stored); // completed

    QList<ReceivedMessageStore::AgedMessage> written;
    EXPECT_EQ(store.sweepAgedParts(&written), Outcome::Stored); // too young
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_PARTS_IN")).toInt(), 4);

    ageParts(tdb, ReceivedMessageStore::PartsAgeLimitSeconds + 60);
    EXPECT_EQ(store.sweepAgedParts(&written), Outcome::Stored);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].partsPresent, 2);
    const QList<InRow> rows = inbox(tdb);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].text, QStringLiteral("one three "));
    EXPECT_EQ(rows[1].all, 0);
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_PARTS_IN")).toInt(), 0);
}

// Receive times come from the database's clock, which may be hours from the
// worker's (a server on UTC, the program on local time): the redelivery
// window and the age limit go by the database's.
TEST_F(StoreTest, WindowAndAgeLimitGoByTheDatabaseClock)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    const qint64 hour = 3600;
    const QDateTime local = QDateTime::currentDateTime();
    for (int apartHours : {5, -5}) {
        SCOPED_TRACE(apartHours);
        // the worker's connection on a zone hours from the worker's own
        const int offset = local.offsetFromUtc() + apartHours * 3600;
        const QString zone = QStringLiteral("%1%2:%3")
                                 .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                                 .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(db.executeText(QStringLiteral("SET time_zone = ?"), {zone})) << db.lastError().description.toStdString();
        auto clock = db.queryText(QStringLiteral("SELECT CURDATE(), CURTIME()"));
        ASSERT_TRUE(clock && !clock->isEmpty());
        clock->moveFirst();
        const QDateTime databaseNow(clock->value(0).toDate(), clock->value(1).toTime(), Qt::UTC);
        ASSERT_NEAR(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(databaseNow), apartHours * hour, 600);

        struct Case {
            const char *name;
            qint64 apartSeconds; // between the two copies, by the database's clock
            int stored;
        };
        const Case cases[] = {{"redelivered within ten minutes", 60, 1}, {"the same message an hour later", hour, 2}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            tdb.truncateAll();
            ReceivedMessageStore store(db, 4, true);
            for (int copy = 0; copy < 2; ++copy) {
                ageParts(tdb, copy == 0 ? 0 : c.apartSeconds);
                EXPECT_EQ(store.store(part(QStringLiteral("hello "), 77, 2, 1)), Outcome::Stored);
                EXPECT_EQ(store.store(part(QStringLiteral("world"), 77, 2, 2)), Outcome::Stored);
            }
            EXPECT_EQ(inbox(tdb).size(), c.stored);
        }

        tdb.truncateAll();
        ReceivedMessageStore store(db, 1, true);
        EXPECT_EQ(store.store(part(QStringLiteral("one "), 5, 2, 1)), Outcome::Stored);
        QList<ReceivedMessageStore::AgedMessage> written;
        ageParts(tdb, ReceivedMessageStore::PartsAgeLimitSeconds - hour);
        EXPECT_EQ(store.sweepAgedParts(&written), Outcome::Stored);
        EXPECT_TRUE(written.isEmpty()); // an hour short of the limit
        ageParts(tdb, hour + 60);
        EXPECT_EQ(store.sweepAgedParts(&written), Outcome::Stored);
        EXPECT_EQ(written.size(), 1);
        EXPECT_EQ(inbox(tdb).size(), 1);
    }
}

// A single message's insert commits on its own: a connection that goes under
// it leaves the outcome unknown (Cut, told as possibly stored twice); once
// the outage is known, nothing more is tried (Unavailable).
TEST_F(StoreTest, ConnectionLostUnderASingleInsertIsCut)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    ReceivedMessageStore store(db, 7, true);
    const auto id = db.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(id && !id->isEmpty());
    tdb.exec(QStringLiteral("KILL CONNECTION %1").arg(id->value(0).toLongLong())); // KILL takes no bound value
    EXPECT_EQ(store.store(part(QStringLiteral("one"), 0, 0, 0)), Outcome::Cut);
    EXPECT_TRUE(db.inOutage());
    EXPECT_EQ(store.store(part(QStringLiteral("two"), 0, 0, 0)), Outcome::Unavailable);
}

TEST_F(StoreTest, StatementErrorFailsTheStore)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    open(tdb);
    ReceivedMessageStore store(db, 1, true);
    tdb.exec(QStringLiteral("RENAME TABLE SMS_MESSAGE_PARTS_IN TO SMS_MESSAGE_PARTS_GONE"));
    EXPECT_EQ(store.store(part(QStringLiteral("p"), 1, 2, 1)), Outcome::Failed);
    EXPECT_FALSE(store.lastError().description.isEmpty());
    EXPECT_FALSE(db.inOutage());
    EXPECT_FALSE(db.inTransaction());
}

} // namespace
