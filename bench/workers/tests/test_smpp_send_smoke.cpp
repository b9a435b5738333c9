// The send benchmark's smoke runs: every row reaches 3, accepted exactly
// once at the peers, with one connection and with two (each with its own
// account, worker and peer). Asserts nothing about speed.

#include "bench/workers/SmppSendBench.h"
#include "common/CTimeout.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(SmppSendBench, EveryRowReachesThreeExactlyOnce)
{
    QOVA_TEST_DATABASE(db, TestDatabase::Contents::ServerOnly);
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    CTimeout::setTimeUnitMs(50); // the first poll comes 50 ms after the bind
    struct UnitBack {
        ~UnitBack() { CTimeout::setTimeUnitMs(1000); }
    } unitBack;

    struct Case {
        const char *name;
        int connections;
        qint64 rows;
    };
    // 301 over two: the first account takes the odd row
    const Case cases[] = {{"one connection", 1, 200}, {"two connections", 2, 301}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<SmscPeer>> peers;
        QList<SmscPeer *> peerList;
        for (int k = 0; k < c.connections; ++k) {
            peers.push_back(std::make_unique<SmscPeer>());
            ASSERT_TRUE(peers.back()->start()) << peers.back()->errorString().toStdString();
            peerList.append(peers.back().get());
        }
        SmppSendBench::Options o;
        o.rows = c.rows;
        o.connections = c.connections;
        o.maxMessages = 0;
        o.connection = db.connectionString();
        o.durable = false; // a server setting: not for a test on the shared server
        o.checkEach = true;
        const SmppSendBench::Result r = SmppSendBench::run(o, peerList);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.sent, c.rows);
        EXPECT_EQ(r.accepted, c.rows);
        EXPECT_EQ(r.duplicates, 0);
        ASSERT_EQ(r.workers.size(), c.connections);
        ASSERT_EQ(r.peers.size(), c.connections);
        for (int k = 0; k < c.connections; ++k) {
            const qint64 share = c.rows / c.connections + (k < c.rows % c.connections ? 1 : 0);
            EXPECT_EQ(r.workers.at(k).rows, share);
            EXPECT_EQ(r.workers.at(k).sent, share);
            EXPECT_EQ(r.workers.at(k).peer, k);
            EXPECT_EQ(r.peers.at(k).accepted, share);
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE ACCOUNT_ID = ?"),
                                {r.workers.at(k).account})
                          .toInt(),
                      share);
        }
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE TRY_COUNT <> 1")).toInt(), 0);
    }
}
