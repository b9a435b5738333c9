// The receive benchmark at a few hundred messages, single-part and with
// every third message in three parts: every message stored exactly once and
// every deliver_sm answered after the commit that holds it. On a server of
// its own, as the run turns the server's statement log on. Asserts nothing
// about speed.

#include "bench/workers/SmppReceiveBench.h"
#include "testing/MissingPart.h"
#include "testing/db/OwnDbServer.h"
#include "testing/smsc/SmscPeer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SmppReceiveBench, EveryMessageStoredOnceAndAnsweredAfterItsCommit)
{
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    OwnDbServer server([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    if (!server.start())
        QOVA_MISSING_PART("no MariaDB server of its own: " << server.errorString().toStdString());

    struct Case {
        const char *name;
        int longEvery;
        qint64 pdus;
    };
    const Case cases[] = {{"single-part", 0, 300}, {"every third in three parts", 3, 300 + 100 * 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmscPeer peer;
        ASSERT_TRUE(peer.start() && peer.set({{"quiet", true}})) << peer.errorString().toStdString();
        SmppReceiveBench::Options o;
        o.rows = 300;
        o.longEvery = c.longEvery;
        o.connection = server.connectionString();
        o.durable = false;
        const SmppReceiveBench::Result r = SmppReceiveBench::run(o, peer);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.pdus, c.pdus);
        EXPECT_EQ(r.stored, 300);
        EXPECT_EQ(r.notOnce, 0);
        EXPECT_EQ(r.early, 0);
        EXPECT_EQ(r.unlogged, 0);
    }
}
