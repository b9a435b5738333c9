// The workers' commands on MariaDB: the due rule and the guard of the status update.

#include "testing/db/TestDatabase.h"
#include "workers/common/WorkerDatabase.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

namespace {

using Status = WorkerDatabase::Status;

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
    ASSERT_TRUE(db.open(tdb.connectionString()));
    ASSERT_TRUE(db.prepareCommands(QStringLiteral("MYSQL"), true, 10));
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
    ASSERT_TRUE(db.open(tdb.connectionString()));
    ASSERT_TRUE(db.prepareCommands(QStringLiteral("MYSQL"), true, 10));
    tdb.exec(QStringLiteral("RENAME TABLE SMS_USERMESSAGE TO SMS_USERMESSAGE_GONE"));
    EXPECT_EQ(db.write(WorkerDatabase::InsertUserNotification, {1, 1, 1, 1, QStringLiteral("x"), QStringLiteral("t"),
                                                                 QString(), 0}),
              Status::Failed);
    EXPECT_FALSE(db.inOutage());
    EXPECT_TRUE(db.heldWrites().isEmpty());
}

} // namespace
