#include "datafetch/PendingSettlements.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a run leaves pending is what the next run reads: a row's fetched
// values keep their types and their Nulls, so the row is matched again.
TEST(PendingSettlements, NextRunReadsWhatThisOneLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("job_7.pending"));
    const QVariantList byValues = {QStringLiteral("Hi"), QVariant(QMetaType::fromType<QString>()), 0.5,
                                   QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 123))};
    const PendingSettlements::Step lostMark{byValues, QStringLiteral("row"), QVariant(), false};
    const PendingSettlements::Step lostCommit{{QStringLiteral("/in/m.msg")}, QStringLiteral("file"), qlonglong(42), false};
    {
        PendingSettlements run(path);
        QString error;
        ASSERT_TRUE(run.load(&error)) << error.toStdString(); // none yet
        EXPECT_TRUE(run.hold(lostMark));
        EXPECT_TRUE(run.hold(lostCommit));
        PendingSettlements::Step known = lostCommit;
        known.queueId = QVariant();
        known.queued = true;
        EXPECT_TRUE(run.hold(known)); // one step an item
        EXPECT_EQ(run.steps().size(), 2);
    }
    PendingSettlements next(path);
    QString error;
    ASSERT_TRUE(next.load(&error)) << error.toStdString();
    ASSERT_EQ(next.steps().size(), 2);
    EXPECT_EQ(next.steps().at(0), lostMark);
    EXPECT_TRUE(next.steps().at(0).item.at(1).isNull());
    EXPECT_TRUE(next.holds(byValues));
    EXPECT_TRUE(next.steps().at(1).queued);
    EXPECT_FALSE(next.steps().at(1).queueId.isValid());

    EXPECT_TRUE(next.drop(byValues));
    EXPECT_TRUE(next.drop({QStringLiteral("/in/m.msg")}));
    EXPECT_FALSE(QFile::exists(path)); // nothing left: no file

    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    EXPECT_FALSE(PendingSettlements(path).load(&error));
    EXPECT_FALSE(error.isEmpty());
}

// A step whose write failed is not taken as written: holding it again, once
// the folder can be written, writes it.
TEST(PendingSettlements, AStepWhoseWriteFailedIsWrittenWhenHeldAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("home"));
    QFile blocker(folder); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder + QStringLiteral("/job_7.pending");
    const PendingSettlements::Step step{{QStringLiteral("/in/m.msg")}, QStringLiteral("file"), qlonglong(42), false};

    PendingSettlements run(path);
    EXPECT_FALSE(run.hold(step));
    EXPECT_FALSE(run.writeError().isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(run.hold(step));
    EXPECT_TRUE(QFile::exists(path)) << "taken as written";
    PendingSettlements next(path);
    QString error;
    ASSERT_TRUE(next.load(&error)) << error.toStdString();
    EXPECT_EQ(next.steps(), QList<PendingSettlements::Step>{step});
}
