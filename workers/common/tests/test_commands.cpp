// The workers' commands on MariaDB: the due rule and the guard of the status update.

#include "testing/db/TestDatabase.h"
#include "workers/common/UserNotification.h"
#include "workers/common/WorkerDatabase.h"
#include "workers/common/WorkerSql.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QHash>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Status = WorkerDatabase::Status;

// The worker database on the test database with the SMPP forms prepared.
// The group tests look at one connection's transaction unless they ask for
// more write connections.
void openSmpp(WorkerDatabase &db, const TestDatabase &tdb, int writeConnections = 1)
{
    db.setWriteConnections(writeConnections);
    ASSERT_TRUE(db.open(tdb.connectionString())) << db.lastError().description.toStdString();
    ASSERT_TRUE(db.prepareCommands(QStringLiteral("MYSQL"), true, 10)) << db.lastError().description.toStdString();
}

// The writes that a worker database tells as failed in their group, in the
// order told.
struct FailedGroupWrites : QObject {
    explicit FailedGroupWrites(WorkerDatabase &db)
    {
        connect(&db, &WorkerDatabase::groupWriteFailed, this,
                [this](const WorkerDatabase::HeldWrite &w, const ErrorRecord &) { writes.append(w); });
    }
    QList<WorkerDatabase::HeldWrite> writes;
};

QList<int> dueIds(WorkerDatabase &db, int account, int noOfTry, const QDateTime &now)
{
    const QString today = now.date().toString(QStringLiteral("yyyyMMdd"));
    auto rows = db.query(WorkerDatabase::SelectDueMessages,
                         {account, noOfTry, today, today, now.time().toString(QStringLiteral("HH:mm:ss"))});
    EXPECT_TRUE(rows.has_value()) << db.lastError().description.toStdString();
    QList<int> ids;
    if (rows)
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
            ids << rows->toInt(QStringLiteral("ID"));
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(WorkerCommands, DueRuleOnMariaDb)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_TRUE(db.open(tdb.connectionString())) << db.lastError().description.toStdString();
    ASSERT_TRUE(db.prepareCommands(QStringLiteral("MYSQL"), true, 100));

    const QDateTime now(QDate(2026, 3, 7), QTime(14, 5, 0));
    struct Row {
        int status, tries;
        QVariant date;
        QVariant time;
        int account;
    };
    const Row rows[] = {
        {0, 0, QVariant(), QVariant(), 1},                                           // 1 due: no schedule
        {0, 0, QStringLiteral("20260307"), QStringLiteral("14:05:00"), 1},           // 2 due: today at t
        {0, 0, QStringLiteral("20260307"), QStringLiteral("14:05:01"), 1},           // 3 later today
        {0, 0, QStringLiteral("20260306"), QStringLiteral("23:59:59"), 1},           // 4 due: yesterday
        {2, 3, QVariant(), QVariant(), 1},                                           // 5 tries used up
        {2, 2, QVariant(), QVariant(), 1},                                           // 6 due: a try left
        {1, 1, QVariant(), QVariant(), 1},                                           // 7 due: pending, a try left
        {3, 0, QVariant(), QVariant(), 1},                                           // 8 sent
        {0, 5, QVariant(), QVariant(), 1},                                           // 9 due: unsent, whatever tries
        {0, 0, QVariant(), QVariant(), 2},                                           // 10 other account
        {0, 0, QStringLiteral("20260308"), QStringLiteral("00:00:00"), 1},           // 11 tomorrow
    };
    for (const Row &r : rows)
        tdb.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, MESSAGE_STATUS, TRY_COUNT, SCHEDULED_DATE, "
                                "SCHEDULED_TIME, MESSAGE_TO, MESSAGE_TEXT) VALUES (?, ?, ?, ?, ?, '1', 'x')"),
                 {r.account, r.status, r.tries, r.date, r.time});

    EXPECT_EQ(dueIds(db, 1, 3, now), QList<int>({1, 2, 4, 6, 7, 9}));
    // NO_OF_TRY 0: only rows never tried
    EXPECT_EQ(dueIds(db, 1, 0, now), QList<int>({1, 2, 4, 9}));

    // batch 1
    WorkerDatabase one;
    ASSERT_TRUE(one.open(tdb.connectionString()));
    ASSERT_TRUE(one.prepareCommands(QStringLiteral("MYSQL"), true, 1));
    EXPECT_EQ(dueIds(one, 1, 3, now).size(), 1);
}

TEST(WorkerCommands, StaleTryChangesNothing)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    tdb.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, MESSAGE_TO, MESSAGE_TEXT) VALUES (1, '1', 'x')"));
    auto update = [&](int state, const QString &smsc, int tries) {
        qint64 rows = -1;
        EXPECT_EQ(db.execute(WorkerDatabase::UpdatePoolStatus,
                             {QStringLiteral("20260307"), QStringLiteral("14:05:00"), state, smsc, 0, tries, 1, tries},
                             &rows),
                  Status::Ok);
        return rows;
    };
    EXPECT_EQ(update(1, QString(), 1), 1);
    EXPECT_EQ(update(1, QString(), 2), 1); // the second try
    EXPECT_EQ(update(3, QStringLiteral("old"), 1), 0); // the first try's late response
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT CONCAT(MESSAGE_STATUS, '/', TRY_COUNT, '/', COALESCE(SMSC_ID, '-')) "
                                        "FROM SMS_MESSAGE_POOL")).toString(),
              QStringLiteral("1/2/-"));
    EXPECT_EQ(update(3, QString(64, QLatin1Char('F')), 2), 1); // a 64-character message_id fits
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT CHAR_LENGTH(SMSC_ID) FROM SMS_MESSAGE_POOL")).toInt(), 64);
}

TEST(WorkerCommands, StatementErrorIsNoOutage)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    tdb.exec(QStringLiteral("RENAME TABLE SMS_USERMESSAGE TO SMS_USERMESSAGE_GONE"));
    EXPECT_EQ(db.write(WorkerDatabase::InsertUserNotification, {1, 1, 1, 1, QStringLiteral("x"), QStringLiteral("t"),
                                                                 QString(), 0}),
              Status::Failed);
    EXPECT_FALSE(db.inOutage());
    EXPECT_TRUE(db.heldWrites().isEmpty());
}

// A status write of the SMPP form: date, time, state, SMSC id, error, tries, id, guard.
QVariantList statusWrite(int id, int state, int tries)
{
    return {QStringLiteral("20260307"), QStringLiteral("14:05:00"), state, QStringLiteral("s%1").arg(id), 0, tries, id,
            tries};
}

QVariantList notificationWrite(int id)
{
    return {id, 1, 1, 1, QStringLiteral("SYSTEM"), QStringLiteral("n%1").arg(id), QString(), 0};
}

QString states(const TestDatabase &tdb)
{
    QSqlQuery q = tdb.exec(QStringLiteral("SELECT CONCAT(MESSAGE_STATUS, '/', TRY_COUNT) FROM SMS_MESSAGE_POOL ORDER BY ID"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(QLatin1Char(' '));
}

int notifications(const TestDatabase &tdb)
{
    return tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE")).toInt();
}

// Kills a server connection through a connection of the calling thread (a
// group's hook runs on the worker database's own thread).
void killConnection(const QString &connectionString, qint64 id)
{
    DbConnection admin;
    ASSERT_TRUE(admin.open(connectionString)) << admin.lastError().toStdString();
    EXPECT_TRUE(admin.execute(QStringLiteral("KILL CONNECTION %1").arg(id))) // KILL takes no bound value
        << admin.lastError().toStdString();
    admin.close();
}

void addRows(const TestDatabase &tdb, int n)
{
    for (int i = 0; i < n; ++i)
        tdb.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, MESSAGE_TO, MESSAGE_TEXT, TRY_COUNT) "
                                "VALUES (1, '1', 'x', 0)"));
}

TEST(WorkerCommandGroups, WrittenTogetherInOrderByCountTimeOrFlush)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 3);

    // Each row's writes in event order; a late write of an older try misses its guard.
    EXPECT_EQ(db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 1, 1)), Status::Grouped);
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 1, 1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1));
    db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 1, 2));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 1));
    // Row 1's 3 takes the place of its 1 (same try); row 2's writes of other tries stay apart.
    EXPECT_EQ(db.groupedWrites(), 5);
    EXPECT_EQ(states(tdb), QStringLiteral("0/0 0/0 0/0")); // nothing before the group is written
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_EQ(db.groupedWrites(), 0);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 1/2 0/0"));
    EXPECT_EQ(notifications(tdb), 1);
    EXPECT_EQ(db.flushGroup(), Status::Ok); // empty

    // GroupWrites writes write themselves at once; fewer wait for GroupMs.
    for (int i = 0; i < WorkerDatabase::GroupWrites; ++i)
        db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 1, 1 + i));
    EXPECT_EQ(db.groupedWrites(), 0);
    EXPECT_EQ(db.waitForGroups(), Status::Ok); // handed over to the database thread
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 1/2 1/%1").arg(WorkerDatabase::GroupWrites));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 3, WorkerDatabase::GroupWrites));
    QElapsedTimer waited;
    waited.start();
    while (db.groupedWrites() > 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(db.groupedWrites(), 0);
    EXPECT_EQ(db.waitForGroups(), Status::Ok);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 1/2 3/%1").arg(WorkerDatabase::GroupWrites));

    // A statement error is told for its write alone; the rest of the group stays.
    tdb.exec(QStringLiteral("RENAME TABLE SMS_USERMESSAGE TO SMS_USERMESSAGE_GONE"));
    FailedGroupWrites told(db);
    const QList<WorkerDatabase::HeldWrite> &failed = told.writes;
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 2));
    db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(2));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 4, 1));
    EXPECT_EQ(db.flushGroup(), Status::Failed);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].command, WorkerDatabase::InsertUserNotification);
    EXPECT_FALSE(db.inOutage());
    EXPECT_EQ(states(tdb), QStringLiteral("4/1 3/2 3/%1").arg(WorkerDatabase::GroupWrites));
}

// A group's notifications go in multi-row inserts of NotificationRows rows
// and a shorter remainder; a bad row in one is told alone, its neighbours stay.
TEST(WorkerCommandGroups, NotificationRowsWrittenInMultiRowInserts)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 2);
    FailedGroupWrites told(db);
    const QList<WorkerDatabase::HeldWrite> &failed = told.writes;
    auto written = [&] {
        QSqlQuery q = tdb.exec(QStringLiteral("SELECT MESSAGE_ID, MESSAGE_TEXT, CUSTOM_ID, RECEIVE_DATE IS NOT NULL "
                                              "FROM SMS_USERMESSAGE ORDER BY ID"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return out;
    };

    const int count = 2 * WorkerDatabase::NotificationRows + 7;
    QStringList expected;
    for (int id = 1; id <= count; ++id) {
        db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(id));
        expected << QStringLiteral("%1:n%1::1").arg(id);
        if (id == 60)
            db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1));
    }
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(written(), expected); // each once, in event order, every value bound in its place
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 0/0"));

    // Row 5 of a full insert and the middle of a remainder of 3 are too long
    // for CUSTOM_ID: those two fail, every other row and the update stay.
    tdb.exec(QStringLiteral("DELETE FROM SMS_USERMESSAGE"));
    expected.clear();
    const QString tooLong(21, QLatin1Char('c'));
    for (int id = 1; id <= WorkerDatabase::NotificationRows + 3; ++id) {
        QVariantList values = notificationWrite(id);
        const bool bad = id == 5 || id == WorkerDatabase::NotificationRows + 2;
        if (bad)
            values[6] = tooLong;
        else
            expected << QStringLiteral("%1:n%1::1").arg(id);
        db.groupWrite(WorkerDatabase::InsertUserNotification, values);
    }
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 1));
    EXPECT_EQ(db.flushGroup(), Status::Failed);
    EXPECT_FALSE(db.inOutage());
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0].values.value(0).toInt(), 5);
    EXPECT_EQ(failed[1].values.value(0).toInt(), WorkerDatabase::NotificationRows + 2);
    EXPECT_EQ(written(), expected);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1"));
}

// A group's status updates go in multi-row statements of StatusRows rows
// and a remainder, every value in its place and each row's guard its own; a
// second update of a row in one group comes after its first; a bad row is
// told alone and its neighbours stay.
TEST(WorkerCommandGroups, StatusUpdatesWrittenInMultiRowStatements)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    const int count = 2 * WorkerDatabase::StatusRows + 7;
    addRows(tdb, count);
    tdb.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET TRY_COUNT = 2 WHERE ID = 9")); // a newer try than the event's
    FailedGroupWrites told(db);
    const QList<WorkerDatabase::HeldWrite> &failed = told.writes;
    auto written = [&] {
        QSqlQuery q = tdb.exec(QStringLiteral("SELECT ID, DATE_FORMAT(SEND_DATE, '%Y%m%d'), SEND_TIME, MESSAGE_STATUS, "
                                              "SMSC_ID, ERROR_CODE, TRY_COUNT FROM SMS_MESSAGE_POOL ORDER BY ID"));
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < 7; ++c)
                row << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    // The first row of a statement with an empty SMSC id and a later one of
    // the column's full 64 characters: the joined table takes each whole.
    auto smscId = [](int id) {
        return id % 7 == 1 ? QStringLiteral("") : QString(id % 7 == 2 ? 64 : id % 7, QLatin1Char('a' + id % 26));
    };
    QStringList expected;
    for (int id = 1; id <= count; ++id) {
        // three sets of rows that share all but ID and SMSC id, and row 9 alone
        const int state = 1 + id % 3;
        const int tries = id == 9 ? 1 : 2 + id % 3;
        db.groupWrite(WorkerDatabase::UpdatePoolStatus,
                      {QStringLiteral("202603%1").arg(10 + id % 3), QStringLiteral("14:%1:00").arg(10 + id % 3), state,
                       smscId(id), (id % 3) * 1000, tries, id, tries});
        expected << (id == 9 ? QStringLiteral("9|-|-|0|-|-|2")
                             : QStringLiteral("%1|202603%2|14:%3:00|%4|%5|%6|%7")
                                   .arg(id)
                                   .arg(10 + id % 3)
                                   .arg(10 + id % 3)
                                   .arg(state)
                                   .arg(smscId(id))
                                   .arg((id % 3) * 1000)
                                   .arg(tries));
    }
    // Row 3 again with a newer try: written after its first update of the group.
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, {QStringLiteral("20260401"), QStringLiteral("15:00:00"), 3,
                                                     QStringLiteral("z"), 0, 5, 3, 5});
    expected[2] = QStringLiteral("3|20260401|15:00:00|3|z|0|5");
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(written(), expected.join(QLatin1Char('\n')).toStdString());

    // Rows 4 and StatusRows + 2 carry an SMSC id too long for the column:
    // those two fail, every other row stays.
    const QString tooLong(65, QLatin1Char('x'));
    for (int id = 1; id <= WorkerDatabase::StatusRows + 3; ++id) {
        const bool bad = id == 4 || id == WorkerDatabase::StatusRows + 2;
        db.groupWrite(WorkerDatabase::UpdatePoolStatus, {QStringLiteral("20260501"), QStringLiteral("16:00:00"), 4,
                                                         bad ? tooLong : QStringLiteral("r"), 0, 7, id, 7});
        if (!bad)
            expected[id - 1] = QStringLiteral("%1|20260501|16:00:00|4|r|0|7").arg(id);
    }
    EXPECT_EQ(db.flushGroup(), Status::Failed);
    EXPECT_FALSE(db.inOutage());
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[0].values.value(6).toInt(), 4);
    EXPECT_EQ(failed[1].values.value(6).toInt(), WorkerDatabase::StatusRows + 2);
    EXPECT_EQ(written(), expected.join(QLatin1Char('\n')).toStdString());
}

// A group filled by count or time carries the submission states that may
// wait to the next group once, so that a row's response state takes their
// place; a full flush (before a select, at stop) writes them at once.
TEST(WorkerCommandGroups, SubmissionStatesWaitOneGroupForTheirResponse)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 4);

    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 1, 1), true);
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 1, 1), true);
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 2, 1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(4, 1, 1), true);
    EXPECT_EQ(db.flushFullGroup(), Status::Ok);
    EXPECT_EQ(db.waitForGroups(), Status::Ok);
    // Row 2's response took its submission's place; rows 1 and 4 wait.
    EXPECT_EQ(states(tdb), QStringLiteral("0/0 3/1 2/1 0/0"));
    EXPECT_EQ(db.groupedWrites(), 2);

    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1));
    EXPECT_EQ(db.groupedWrites(), 2); // in the carried write's place
    EXPECT_EQ(db.flushFullGroup(), Status::Ok);
    EXPECT_EQ(db.waitForGroups(), Status::Ok);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 2/1 1/1")); // carried once only
    EXPECT_EQ(db.groupedWrites(), 0);

    // The group's own timer writes a carried state within another interval.
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 1, 2), true);
    EXPECT_EQ(db.flushFullGroup(), Status::Ok);
    EXPECT_EQ(db.groupedWrites(), 1);
    QElapsedTimer waited;
    waited.start();
    while (db.groupedWrites() > 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(db.waitForGroups(), Status::Ok);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 1/2 1/1"));

    // A full flush carries nothing.
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(4, 1, 2), true);
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_EQ(db.groupedWrites(), 0);
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 1/2 1/2"));
}

// A row failed in a try stays failed, its error code too, whatever event of
// that try comes later, by the single and the multi-row form and inside one
// group; an event of a later try still moves it.
TEST(WorkerCommandGroups, AFailedTryStaysFailed)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    auto rows = [&] {
        QSqlQuery q = tdb.exec(QStringLiteral("SELECT CONCAT(MESSAGE_STATUS, '/', TRY_COUNT, '/', ERROR_CODE) FROM "
                                              "SMS_MESSAGE_POOL ORDER BY ID"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    auto addRow = [&](int status, int tries) {
        tdb.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, MESSAGE_TO, MESSAGE_TEXT, MESSAGE_STATUS, "
                                "TRY_COUNT, ERROR_CODE) VALUES (1, '1', 'x', ?, ?, 69)"),
                 {status, tries});
        return tdb.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_MESSAGE_POOL")).toInt();
    };
    struct Case {
        const char *name;
        int status, tries;  // the row's
        int state, eventTry; // the event's (error code 0)
        const char *after;  // MESSAGE_STATUS/TRY_COUNT/ERROR_CODE
    };
    const Case cases[] = {
        {"a receipt of the failed try", 2, 1, 4, 1, "2/1/69"},
        {"a response of the failed try", 2, 1, 3, 1, "2/1/69"},
        {"another failure of that try", 2, 1, 2, 1, "2/1/69"},
        {"the next try", 2, 1, 1, 2, "1/2/0"},
        {"an older try", 2, 2, 3, 1, "2/2/69"},
        {"a pending row failing", 1, 1, 2, 1, "2/1/0"},
        {"a receipt of a sent row", 3, 1, 4, 1, "4/1/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tdb.exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL"));
        // one row alone, two in one multi-row statement
        const int alone = addRow(c.status, c.tries);
        EXPECT_EQ(db.execute(WorkerDatabase::UpdatePoolStatus, statusWrite(alone, c.state, c.eventTry)), Status::Ok);
        for (int i = 0; i < 2; ++i)
            db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(addRow(c.status, c.tries), c.state, c.eventTry));
        EXPECT_EQ(db.flushGroup(), Status::Ok);
        EXPECT_EQ(rows(), QStringList(3, QLatin1String(c.after)).join(QLatin1Char(' ')).toStdString());
    }

    // In one group: a try's submission, its failure and a later response of
    // it, which takes the failure's place no more; then the next try.
    tdb.exec(QStringLiteral("DELETE FROM SMS_MESSAGE_POOL"));
    const int row = addRow(0, 0);
    QVariantList failure = statusWrite(row, 2, 1);
    failure[4] = 88;
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(row, 1, 1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, failure);
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(row, 3, 1));
    EXPECT_EQ(db.groupedWrites(), 1);
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_EQ(rows(), "2/1/88");
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(row, 1, 2));
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_EQ(rows(), "1/2/0");
}

TEST(WorkerCommandGroups, StatusUpdateRowsTextAndValues)
{
    for (const char *word : {"MYSQL", "SQL", "ORACLE"}) {
        for (int rows : {1, 2, WorkerDatabase::StatusRows}) {
            SCOPED_TRACE(std::string(word) + " " + std::to_string(rows));
            const QString text = WorkerSql::updatePoolStatuses(rows).forWord(QString::fromLatin1(word));
            EXPECT_EQ(DbCommand::countPlaceholders(text), 6 + 3 * rows);
            EXPECT_EQ(text.count(QStringLiteral("SMS_MESSAGE_POOL")), 1);
            EXPECT_EQ(text.count(QStringLiteral("WHEN ? THEN ?")), rows);
            EXPECT_TRUE(text.endsWith(QLatin1String("AND COALESCE(TRY_COUNT, 0) + CASE MESSAGE_STATUS WHEN 2 THEN 1 "
                                                    "ELSE 0 END <= ?")))
                << text.toStdString();
            // MYSQL reads the named rows by the key, locking no other row
            EXPECT_EQ(text.startsWith(QLatin1String("UPDATE SMS_MESSAGE_POOL FORCE INDEX (PRIMARY) SET ")),
                      qstrcmp(word, "MYSQL") == 0)
                << text.toStdString();
        }
    }
    // date, time, status, (ID, SMSC id) per row, error, tries, ID per row, guard
    const QVariantList values = WorkerSql::updatePoolStatusesValues(
        {{QStringLiteral("20260307"), QStringLiteral("14:05:00"), 3, QStringLiteral("a"), 0, 2, 11, 2},
         {QStringLiteral("20260307"), QStringLiteral("14:05:00"), 3, QStringLiteral(""), 0, 2, 12, 2}});
    EXPECT_EQ(values, (QVariantList{QStringLiteral("20260307"), QStringLiteral("14:05:00"), 3, 11, QStringLiteral("a"), 12,
                                    QStringLiteral(""), 0, 2, 11, 12, 2}));
}

TEST(WorkerCommandGroups, NotificationRowsTextPerDialect)
{
    const struct {
        const char *word;
        const char *head;
        const char *tail;
    } cases[] = {
        {"MYSQL", "INSERT INTO SMS_USERMESSAGE (", "DATE_FORMAT(NOW() , '%T'))"},
        {"SQL", "INSERT INTO SMS_USERMESSAGE (", "CONVERT(VARCHAR(8) , GETDATE() , 108))"},
        {"ORACLE", "INSERT ALL INTO SMS_USERMESSAGE (", ") SELECT * FROM DUAL"},
    };
    for (const auto &c : cases) {
        for (int rows : {1, 2, WorkerDatabase::NotificationRows}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.word)).arg(rows).toStdString());
            const QString text = WorkerSql::insertUserNotifications(rows).forWord(QLatin1String(c.word));
            EXPECT_EQ(DbCommand::countPlaceholders(text), 8 * rows);
            EXPECT_EQ(text.count(QStringLiteral("SMS_USERMESSAGE")),
                      QLatin1String(c.word) == QLatin1String("ORACLE") ? rows : 1);
            if (rows == 1) {
                EXPECT_EQ(text, WorkerSql::insertUserNotification().forWord(QLatin1String(c.word)));
            } else {
                EXPECT_TRUE(text.startsWith(QLatin1String(c.head))) << text.toStdString();
                EXPECT_TRUE(text.endsWith(QLatin1String(c.tail))) << text.toStdString();
            }
        }
    }
}

TEST(WorkerCommandGroups, ConnectionKilledInsideAGroupLeavesTheCommittedStatesAndWritesTheGroupAfter)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 4);
    for (int id : {1, 2})
        db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(id, 1, 1));
    ASSERT_EQ(db.flushGroup(), Status::Ok);
    const QString committed = states(tdb);
    ASSERT_EQ(committed, QStringLiteral("1/1 1/1 0/0 0/0"));

    const auto connectionId = db.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(connectionId && !connectionId->isEmpty());
    const qint64 victim = connectionId->value(0).toLongLong();

    // Killed at each point inside the group: after its first write, its
    // middle and its last (before the commit).
    for (const int killAfter : {1, 3, 6}) {
        SCOPED_TRACE(killAfter);
        const QList<std::pair<WorkerDatabase::Command, QVariantList>> group = {
            {WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1)},
            {WorkerDatabase::InsertUserNotification, notificationWrite(1)},
            {WorkerDatabase::UpdatePoolStatus, statusWrite(3, 1, 1)},
            {WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 1)},
            {WorkerDatabase::InsertUserNotification, notificationWrite(2)},
            {WorkerDatabase::UpdatePoolStatus, statusWrite(4, 1, 1)},
        };
        for (const auto &[command, values] : group)
            db.groupWrite(command, values);
        qint64 current = victim;
        if (killAfter != 1) {
            const auto id = db.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
            ASSERT_TRUE(id && !id->isEmpty());
            current = id->value(0).toLongLong();
        }
        db.setGroupWriteHook([&](qsizetype written) {
            if (written == killAfter)
                killConnection(tdb.connectionString(), current);
        });
        EXPECT_EQ(db.flushGroup(), Status::Lost);
        db.setGroupWriteHook({});
        EXPECT_TRUE(db.inOutage());
        // Nothing of the group: every row at its last committed state.
        EXPECT_EQ(states(tdb), committed);
        EXPECT_EQ(notifications(tdb), 0);
        // The whole group is held in its order; a write meanwhile joins it after.
        EXPECT_EQ(db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 3, 1)), Status::Held);
        const QList<WorkerDatabase::HeldWrite> held = db.heldWrites();
        ASSERT_EQ(held.size(), group.size() + 1);
        for (qsizetype i = 0; i < group.size(); ++i) {
            EXPECT_EQ(held[i].command, group[i].first);
            EXPECT_EQ(held[i].values, group[i].second);
        }
        if (killAfter != 6) {
            // dropped here, so the next round starts from the same committed states
            db.close();
            ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
            EXPECT_EQ(states(tdb), committed);
            continue;
        }
        // Back: the held writes are written once, in order, in one
        // transaction (none is seen before the last is written); a bad one
        // is told alone.
        QVariantList bad = notificationWrite(4);
        bad[6] = QString(21, QLatin1Char('c')); // too long for CUSTOM_ID
        EXPECT_EQ(db.write(WorkerDatabase::InsertUserNotification, bad), Status::Held);
        QList<WorkerDatabase::HeldWrite> told;
        QObject::connect(&db, &WorkerDatabase::heldWriteFailed,
                         [&](const WorkerDatabase::HeldWrite &w, const ErrorRecord &) { told << w; });
        QString seenMidway;
        const qsizetype heldCount = db.heldWrites().size();
        db.setGroupWriteHook([&](qsizetype written) {
            if (written != heldCount - 1)
                return;
            DbConnection reader; // of this thread, outside the transaction
            if (!reader.open(tdb.connectionString()))
                return;
            const auto rows = reader.query(
                QStringLiteral("SELECT GROUP_CONCAT(CONCAT(MESSAGE_STATUS, '/', TRY_COUNT) ORDER BY ID SEPARATOR ' ') "
                               "FROM SMS_MESSAGE_POOL"));
            if (rows && !rows->isEmpty())
                seenMidway = rows->value(0).toString();
        });
        db.tryReopen();
        db.setGroupWriteHook({});
        EXPECT_EQ(seenMidway, committed);
        EXPECT_FALSE(db.inOutage());
        EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 3/1 1/1"));
        EXPECT_EQ(notifications(tdb), 2);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].values, bad);
    }
}

// A connection lost at a group's COMMIT leaves unknown whether the server
// committed it: the group's notification row tells, after the outage, so a
// committed group is not written twice (its notifications would repeat) and
// one that was not committed is written again.
TEST(WorkerCommandGroups, GroupWhoseCommitAnswerWasLostIsWrittenOnlyIfNotCommitted)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 3);
    const QList<std::pair<WorkerDatabase::Command, QVariantList>> group = {
        {WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1)},
        {WorkerDatabase::InsertUserNotification, notificationWrite(1)},
        {WorkerDatabase::UpdatePoolStatus, statusWrite(2, 3, 1)},
        {WorkerDatabase::InsertUserNotification, notificationWrite(2)},
    };

    // Committed, the answer lost: after the outage nothing is written again.
    for (const auto &[command, values] : group)
        db.groupWrite(command, values);
    db.setCommitReplyHook([] { return true; });
    EXPECT_EQ(db.flushGroup(), Status::Lost);
    db.setCommitReplyHook({});
    EXPECT_TRUE(db.inOutage());
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 0/0"));
    EXPECT_EQ(db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 3, 1)), Status::Held);
    db.tryReopen();
    EXPECT_FALSE(db.inOutage());
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 3/1 3/1"));
    EXPECT_EQ(notifications(tdb), 2); // not 4

    // Not committed (the connection went before the COMMIT): written again.
    tdb.exec(QStringLiteral("DELETE FROM SMS_USERMESSAGE"));
    const auto id = db.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(id && !id->isEmpty());
    const qint64 current = id->value(0).toLongLong();
    for (const auto &[command, values] : group)
        db.groupWrite(command, values);
    db.setGroupWriteHook([&](qsizetype written) {
        if (written == qsizetype(group.size()))
            killConnection(tdb.connectionString(), current);
    });
    EXPECT_EQ(db.flushGroup(), Status::Lost);
    db.setGroupWriteHook({});
    db.tryReopen();
    EXPECT_FALSE(db.inOutage());
    EXPECT_EQ(notifications(tdb), 2);
}

// A group is written on the database thread while this thread collects the
// next one; handing that one over waits for the first, and a full flush
// writes them all in their order. A failure of a handed-over group is told
// on this thread.
TEST(WorkerCommandGroups, NextGroupIsCollectedWhileOneIsWritten)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 3);
    QList<std::pair<WorkerDatabase::HeldWrite, QThread *>> failed;
    QObject::connect(&db, &WorkerDatabase::groupWriteFailed, [&](const WorkerDatabase::HeldWrite &w, const ErrorRecord &) {
        failed.append({w, QThread::currentThread()});
    });

    // The first group waits inside its transaction until released.
    QSemaphore inside;
    QSemaphore release;
    std::atomic<bool> holding = true;
    db.setGroupWriteHook([&](qsizetype written) {
        if (written == 1 && holding.exchange(false)) {
            inside.release();
            EXPECT_TRUE(release.tryAcquire(1, 10000));
        }
    });
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 1, 1));
    db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(2, 1, 1));
    EXPECT_EQ(db.flushFullGroup(), Status::Ok); // handed over, not waited for
    ASSERT_TRUE(inside.tryAcquire(1, 10000));

    // Meanwhile the next group is collected here; nothing is committed yet.
    QVariantList bad = notificationWrite(3);
    bad[6] = QString(21, QLatin1Char('c')); // too long for CUSTOM_ID
    EXPECT_EQ(db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1)), Status::Grouped);
    EXPECT_EQ(db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 1, 1)), Status::Grouped);
    EXPECT_EQ(db.groupWrite(WorkerDatabase::InsertUserNotification, bad), Status::Grouped);
    EXPECT_EQ(db.groupedWrites(), 3);
    EXPECT_EQ(states(tdb), QStringLiteral("0/0 0/0 0/0"));
    EXPECT_EQ(notifications(tdb), 0);

    // Handing the second group over waits until the first is committed.
    std::thread releaser([&] {
        QThread::msleep(50);
        release.release();
    });
    EXPECT_EQ(db.flushFullGroup(), Status::Ok);
    releaser.join();
    EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT CONCAT(MESSAGE_STATUS, '/', TRY_COUNT) FROM SMS_MESSAGE_POOL WHERE ID = 2"))
                  .toString(),
              QStringLiteral("1/1"));
    EXPECT_GE(notifications(tdb), 1);

    // A full flush writes the third after both: each row ends at its last write.
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(1, 4, 1));
    db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(3, 3, 1));
    EXPECT_EQ(db.flushGroup(), Status::Failed); // the second group's bad row
    EXPECT_EQ(states(tdb), QStringLiteral("4/1 1/1 3/1"));
    EXPECT_EQ(notifications(tdb), 1);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].first.values, bad);
    EXPECT_EQ(failed[0].second, QThread::currentThread());
    EXPECT_EQ(db.flushGroup(), Status::Ok); // told once
    EXPECT_FALSE(db.inOutage());
}

// The connection goes inside a group that is being written while the next
// one is collected: the held writes are that group, the next one, the writes
// asked for during the outage, in event order; the outage is told on this
// thread, and the end of the outage writes them all once.
TEST(WorkerCommandGroups, ConnectionLostInAGroupInFlightHoldsEveryWriteInOrder)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb));
    addRows(tdb, 4);
    const auto connectionId = db.queryText(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(connectionId && !connectionId->isEmpty());
    const qint64 victim = connectionId->value(0).toLongLong();
    QStringList told;
    QObject::connect(&db, &WorkerDatabase::outageBegan, [&](const ErrorRecord &) {
        told << (QThread::currentThread() == db.thread() ? QStringLiteral("began") : QStringLiteral("began elsewhere"));
    });
    QObject::connect(&db, &WorkerDatabase::outageEnded, [&] {
        told << (QThread::currentThread() == db.thread() ? QStringLiteral("ended") : QStringLiteral("ended elsewhere"));
    });

    QSemaphore inside;
    QSemaphore release;
    std::atomic<bool> armed = true;
    db.setGroupWriteHook([&](qsizetype written) {
        if (written == 2 && armed.exchange(false)) {
            inside.release();
            EXPECT_TRUE(release.tryAcquire(1, 10000));
            killConnection(tdb.connectionString(), victim);
        }
    });
    using Write = std::pair<WorkerDatabase::Command, QVariantList>;
    const QList<Write> first = {
        {WorkerDatabase::UpdatePoolStatus, statusWrite(1, 1, 1)},
        {WorkerDatabase::InsertUserNotification, notificationWrite(1)},
        {WorkerDatabase::UpdatePoolStatus, statusWrite(2, 1, 1)},
    };
    const QList<Write> second = {
        {WorkerDatabase::UpdatePoolStatus, statusWrite(1, 3, 1)},
        {WorkerDatabase::UpdatePoolStatus, statusWrite(3, 1, 1)},
    };
    const QList<Write> during = {
        {WorkerDatabase::UpdatePoolStatus, statusWrite(3, 3, 1)},
        {WorkerDatabase::InsertUserNotification, notificationWrite(3)},
    };
    const Write account{WorkerDatabase::UpdateAccountState, {1, 1}};

    for (const auto &[command, values] : first)
        db.groupWrite(command, values);
    EXPECT_EQ(db.flushFullGroup(), Status::Ok);
    ASSERT_TRUE(inside.tryAcquire(1, 10000));
    for (const auto &[command, values] : second)
        EXPECT_EQ(db.groupWrite(command, values), Status::Grouped); // the first is still being written
    release.release();
    EXPECT_EQ(db.flushFullGroup(), Status::Lost); // waited for the first, which met the outage
    EXPECT_TRUE(db.inOutage());
    for (const auto &[command, values] : during)
        EXPECT_EQ(db.groupWrite(command, values), Status::Held);
    EXPECT_EQ(db.write(account.first, account.second), Status::Held);
    db.setGroupWriteHook({});

    const QList<Write> expected = first + second + during + QList<Write>{account};
    const QList<WorkerDatabase::HeldWrite> held = db.heldWrites();
    ASSERT_EQ(held.size(), expected.size());
    for (qsizetype i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held[i].command, expected[i].first);
        EXPECT_EQ(held[i].values, expected[i].second);
    }
    EXPECT_EQ(states(tdb), QStringLiteral("0/0 0/0 0/0 0/0"));
    EXPECT_EQ(notifications(tdb), 0);

    db.tryReopen();
    EXPECT_FALSE(db.inOutage());
    EXPECT_TRUE(db.heldWrites().isEmpty());
    EXPECT_EQ(states(tdb), QStringLiteral("3/1 1/1 3/1 0/0"));
    EXPECT_EQ(notifications(tdb), 2);
    EXPECT_EQ(told, QStringList({QStringLiteral("began"), QStringLiteral("ended")}));
}

} // namespace

// With two write connections every row's writes, its notification row
// included, go through one of them, in their order, while the rows of the
// other interleave; both share the group. Triggers log each write with the
// server connection that made it.
TEST(WorkerWriteConnections, EachRowsWritesGoThroughOneConnectionInOrder)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    WorkerDatabase db;
    ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb, 2));
    const int rows = 12;
    addRows(tdb, rows);
    const QList<qint64> connections = db.writeConnectionIds();
    ASSERT_EQ(connections.size(), 2);
    ASSERT_NE(connections[0], connections[1]);
    tdb.exec(QStringLiteral("CREATE TABLE WRITE_LOG (N INT AUTO_INCREMENT PRIMARY KEY, ROW_ID INT, WHAT VARCHAR(8), "
                            "CONN BIGINT)"));
    tdb.exec(QStringLiteral("CREATE TRIGGER POOL_WRITES AFTER UPDATE ON SMS_MESSAGE_POOL FOR EACH ROW "
                            "INSERT INTO WRITE_LOG (ROW_ID, WHAT, CONN) VALUES (NEW.ID, CONCAT('s', NEW.MESSAGE_STATUS), "
                            "CONNECTION_ID())"));
    tdb.exec(QStringLiteral("CREATE TRIGGER NOTIFICATION_WRITES AFTER INSERT ON SMS_USERMESSAGE FOR EACH ROW "
                            "INSERT INTO WRITE_LOG (ROW_ID, WHAT, CONN) VALUES (NEW.MESSAGE_ID, 'n', CONNECTION_ID())"));

    // Round by round over all rows, each write of a newer try so that none
    // takes the place of another.
    for (int id = 1; id <= rows; ++id)
        db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(id, 1, 1));
    for (int id = rows; id >= 1; --id)
        db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(id));
    for (int state : {3, 4}) {
        for (int id = 1; id <= rows; ++id)
            db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(id, state, state - 1));
    }
    EXPECT_EQ(db.flushGroup(), Status::Ok);
    EXPECT_EQ(notifications(tdb), rows);
    EXPECT_EQ(states(tdb), QStringList(rows, QStringLiteral("4/3")).join(QLatin1Char(' ')));

    QHash<int, QStringList> writesOf;
    QHash<int, QSet<qint64>> connectionsOf;
    QSet<qint64> used;
    QSqlQuery log = tdb.exec(QStringLiteral("SELECT ROW_ID, WHAT, CONN FROM WRITE_LOG ORDER BY N"));
    while (log.next()) {
        const int row = log.value(0).toInt();
        writesOf[row] << log.value(1).toString();
        connectionsOf[row].insert(log.value(2).toLongLong());
        used.insert(log.value(2).toLongLong());
    }
    for (int id = 1; id <= rows; ++id) {
        SCOPED_TRACE(id);
        // the notification rows of a connection come after its status updates
        EXPECT_EQ(writesOf.value(id), (QStringList{QStringLiteral("s1"), QStringLiteral("s3"), QStringLiteral("s4"),
                                                   QStringLiteral("n")}));
        EXPECT_EQ(connectionsOf.value(id).size(), 1);
    }
    EXPECT_EQ(used, (QSet<qint64>{connections[0], connections[1]}));
}

// One of two write connections goes inside a group: at the break every row
// is at its last committed state or at the group's, with its notification
// row exactly when at the group's, and nothing of the group when the main
// connection went before its commit. After the outage every row is at the
// group's state with one notification row: a share whose commit was lost
// is not written twice.
TEST(WorkerWriteConnections, AConnectionLostInsideAGroupLeavesEveryRowAtAStateItReached)
{
    QOVA_TEST_DATABASE(tdb, TestDatabase::Contents::ServerOnly);
    const int rows = 10;
    addRows(tdb, rows);
    enum class Fault { KillMain, KillOther, MainCommitAnswerLost };
    const struct {
        const char *name;
        Fault fault;
        qsizetype afterWrite; // the group's writes done when the connection goes
    } cases[] = {
        {"main, first write", Fault::KillMain, 1},
        {"main, middle", Fault::KillMain, rows},
        {"main, last write", Fault::KillMain, 2 * rows},
        {"other, first write", Fault::KillOther, 1},
        {"other, middle", Fault::KillOther, rows},
        {"other, last write", Fault::KillOther, 2 * rows},
        {"main's commit answer lost", Fault::MainCommitAnswerLost, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        tdb.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL SET MESSAGE_STATUS = 0, TRY_COUNT = 0"));
        tdb.exec(QStringLiteral("DELETE FROM SMS_USERMESSAGE"));
        WorkerDatabase db;
        ASSERT_NO_FATAL_FAILURE(openSmpp(db, tdb, 2));
        const QList<qint64> connections = db.writeConnectionIds();
        ASSERT_EQ(connections.size(), 2);
        for (int id = 1; id <= rows; ++id) {
            db.groupWrite(WorkerDatabase::UpdatePoolStatus, statusWrite(id, 3, 1));
            db.groupWrite(WorkerDatabase::InsertUserNotification, notificationWrite(id));
        }
        if (c.fault == Fault::MainCommitAnswerLost) {
            db.setCommitReplyHook([] { return true; });
        } else {
            const qint64 victim = connections[c.fault == Fault::KillMain ? 0 : 1];
            const qsizetype at = c.afterWrite;
            auto done = std::make_shared<std::atomic<bool>>(false);
            db.setGroupWriteHook([&tdb, victim, at, done](qsizetype written) {
                if (written == at && !done->exchange(true))
                    killConnection(tdb.connectionString(), victim);
            });
        }
        EXPECT_EQ(db.flushGroup(), Status::Lost);
        db.setGroupWriteHook({});
        db.setCommitReplyHook({});
        EXPECT_TRUE(db.inOutage());

        auto perRow = [&] {
            QSqlQuery q = tdb.exec(QStringLiteral(
                "SELECT CONCAT(P.MESSAGE_STATUS, '/', P.TRY_COUNT, ' ', (SELECT COUNT(*) FROM SMS_USERMESSAGE U "
                "WHERE U.MESSAGE_ID = P.ID)) FROM SMS_MESSAGE_POOL P ORDER BY P.ID"));
            QStringList out;
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        const QStringList atBreak = perRow();
        ASSERT_EQ(atBreak.size(), rows);
        for (const QString &row : atBreak) {
            EXPECT_TRUE(row == QLatin1String("0/0 0") || row == QLatin1String("3/1 1")) << row.toStdString();
        }
        if (c.fault == Fault::KillMain) {
            EXPECT_EQ(atBreak, QStringList(rows, QStringLiteral("0/0 0")));
        }

        db.tryReopen();
        EXPECT_FALSE(db.inOutage());
        EXPECT_EQ(perRow(), QStringList(rows, QStringLiteral("3/1 1")));
    }
}
