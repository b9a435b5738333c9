// The send benchmark's 200-row smoke run: every row reaches 3, accepted
// exactly once at the peer. Asserts nothing about speed.

#include "bench/workers/SmppSendBench.h"
#include "common/CTimeout.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SmppSendBench, TwoHundredRowsReachThreeExactlyOnce)
{
    QOVA_TEST_DATABASE(db, TestDatabase::Contents::ServerOnly);
    if (!SmscPeer::available())
        GTEST_SKIP() << SmscPeer::unavailableReason().toStdString();
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    CTimeout::setTimeUnitMs(50); // the first poll comes 50 ms after the bind
    SmscPeer peer;
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
    SmppSendBench::Options o;
    o.rows = 200;
    o.maxMessages = 0;
    o.connection = db.connectionString();
    o.durable = false; // a server setting: not for a test on the shared server
    o.checkEach = true;
    const SmppSendBench::Result r = SmppSendBench::run(o, peer);
    CTimeout::setTimeUnitMs(1000);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.sent, 200);
    EXPECT_EQ(r.accepted, 200);
    EXPECT_EQ(r.duplicates, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE TRY_COUNT <> 1")).toInt(), 0);
}
