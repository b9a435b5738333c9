#include "listing/GridListing.h"
#include "testing/db/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

// What one listing said, in order.
struct Heard {
    QList<int> values;     // the first column of every row
    QList<int> chunkSizes;
    QList<qint64> progress;
    int finished = 0;
    QList<ErrorRecord> failures;
    QStringList order; // "rows", "progress", "finished", "failed"

    void listen(GridListing &listing)
    {
        QObject::connect(&listing, &GridListing::rowsArrived, [this](const DbResultSet &rows) {
            DbResultSet r = rows;
            chunkSizes << r.recordCount();
            for (r.moveFirst(); !r.isEof(); r.moveNext())
                values << r.value(0).toInt();
            order << QStringLiteral("rows");
        });
        QObject::connect(&listing, &GridListing::progress, [this](qint64 n) {
            progress << n;
            order << QStringLiteral("progress");
        });
        QObject::connect(&listing, &GridListing::finished, [this] {
            ++finished;
            order << QStringLiteral("finished");
        });
        QObject::connect(&listing, &GridListing::failed, [this](const ErrorRecord &e) {
            failures << e;
            order << QStringLiteral("failed");
        });
    }
};

QList<int> range(int from, int to)
{
    QList<int> out(to - from + 1);
    std::iota(out.begin(), out.end(), from);
    return out;
}

} // namespace

TEST(GridListing, ManyRowsComeInChunksWithProgressClampedToTheCount)
{
    QOVA_TEST_DATABASE(db);
    GridListing listing;
    Heard heard;
    heard.listen(listing);
    listing.setMaximum(3000); // fewer counted than listed: rows added after the count
    listing.start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_5000 WHERE seq >= ? ORDER BY seq"), {1},
                  400);
    EXPECT_TRUE(listing.isRunning());
    listing.runSynchronously();
    EXPECT_FALSE(listing.isRunning());

    EXPECT_EQ(heard.values, range(1, 5000));
    EXPECT_EQ(heard.chunkSizes.size(), 13);
    EXPECT_EQ(heard.chunkSizes.last(), 200);
    EXPECT_EQ(heard.finished, 1);
    EXPECT_TRUE(heard.failures.isEmpty());
    ASSERT_FALSE(heard.progress.isEmpty());
    EXPECT_EQ(heard.progress.first(), 400);
    EXPECT_EQ(heard.progress.last(), 3000);
    EXPECT_TRUE(std::is_sorted(heard.progress.begin(), heard.progress.end()));
    EXPECT_LE(*std::max_element(heard.progress.begin(), heard.progress.end()), 3000);
    // the first rows come before any progress, the end after everything
    EXPECT_EQ(heard.order.first(), QStringLiteral("rows"));
    EXPECT_EQ(heard.order.last(), QStringLiteral("finished"));

    // no bound: the plain count; an empty listing only finishes
    Heard again;
    again.listen(listing);
    listing.setMaximum(-1);
    listing.start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_5000 WHERE seq > ?"), {4990});
    listing.runSynchronously();
    EXPECT_EQ(again.progress, QList<qint64>{10});
    Heard none;
    none.listen(listing);
    listing.start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_10 WHERE seq > ?"), {10});
    listing.runSynchronously();
    EXPECT_EQ(none.order, (QStringList{"progress", "finished"}));
    EXPECT_EQ(none.progress, QList<qint64>{0});
}

TEST(GridListing, OnlyTheListingStartedLastSpeaks)
{
    QOVA_TEST_DATABASE(db);
    GridListing listing;
    Heard heard;
    heard.listen(listing);
    listing.start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_5000"), {}, 10);
    listing.start(db.connectionString(), QStringLiteral("SELECT seq + 100000 FROM seq_1_to_3"));
    listing.runSynchronously();
    EXPECT_EQ(heard.values, (QList<int>{100001, 100002, 100003}));
    EXPECT_EQ(heard.finished, 1);

    // a cancelled listing says nothing at all
    Heard quiet;
    quiet.listen(listing);
    listing.start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_5000"), {}, 10);
    listing.cancel();
    EXPECT_FALSE(listing.isRunning());
    listing.runSynchronously();
    QCoreApplication::processEvents();
    EXPECT_TRUE(quiet.order.isEmpty());

    // going away while rows are being read stops the thread and drops the rest
    auto shortLived = std::make_unique<GridListing>();
    Heard gone;
    gone.listen(*shortLived);
    shortLived->start(db.connectionString(), QStringLiteral("SELECT seq FROM seq_1_to_5000"), {}, 10);
    shortLived.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.order.isEmpty());
}

TEST(GridListing, FailuresComeAsFailed)
{
    QOVA_TEST_DATABASE(db);
    GridListing listing;
    Heard heard;
    heard.listen(listing);
    listing.start(db.connectionString(), QStringLiteral("SELECT * FROM NO_SUCH_VIEW WHERE ID = ?"), {1});
    listing.runSynchronously();
    ASSERT_EQ(heard.failures.size(), 1);
    EXPECT_EQ(heard.failures.first().number, -2147217900);
    EXPECT_TRUE(heard.failures.first().description.contains(QLatin1String("NO_SUCH_VIEW")))
        << heard.failures.first().description.toStdString();
    EXPECT_EQ(heard.finished, 0);
    EXPECT_FALSE(listing.isRunning());

    // a server that cannot be reached; the password never shows
    Heard unreachable;
    unreachable.listen(listing);
    listing.start(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=1;DATABASE=x;UID=u;PWD=Secret77"),
                  QStringLiteral("SELECT 1"));
    listing.runSynchronously();
    ASSERT_EQ(unreachable.failures.size(), 1);
    EXPECT_EQ(unreachable.failures.first().number, -2147467259);
    EXPECT_FALSE(unreachable.failures.first().description.contains(QLatin1String("Secret77")));
    EXPECT_TRUE(unreachable.values.isEmpty());
}
