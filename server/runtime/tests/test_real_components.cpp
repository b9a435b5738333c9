#include "common/CTimeout.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/clsData.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentStartSequence.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The start sequence and the shut-down with the real SMPP worker and message
// processor, as QOVA wires them, against the SMSC peer.
TEST(RealComponents, StartSequenceBindsAndShutdownUnbinds)
{
    if (!TestDatabase::available())
        GTEST_SKIP() << TestDatabase::unavailableReason().toStdString();
    if (!SmscPeer::available())
        GTEST_SKIP() << SmscPeer::unavailableReason().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("QOVA_HOME", home.path().toUtf8());
    qputenv("QOVA_REGISTRY", (home.path() + QStringLiteral("/registry.reg")).toUtf8());
    auto sink = std::make_shared<TestMessageSink>();
    MessageSink::setInstance(sink);
    CTimeout::setTimeUnitMs(40);
    ComponentBridges::install();

    TestDatabase db;
    ASSERT_TRUE(db.isValid()) << db.errorText().toStdString();
    SmscPeer peer;
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();

    auto addAccount = [&](const QString &name, int port) {
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, "
                               "PASSWORD, SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, "
                               "BIND_TIMEOUT, MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, RETRY_COUNT, "
                               "RETRY_INTERVAL, MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES (?, 'S', 'A', '127.0.0.1', "
                               "?, 'Transceiver', 'esme', 'pw', '', '3.4', 1, 1, '', 'SRC', 2, 160, 1, 50, 0, 0, 1, 10, 0, 3)"),
                {name, port});
        return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    };
    const int live = addAccount(QStringLiteral("peer"), peer.port());
    addAccount(QStringLiteral("closed"), 1);
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('SYSTEM', 'SYSTEM USER', 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL) VALUES ('', 5)"));
    db.exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES ('j', 1, 0, ?, '')"),
            {live});
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));

    RuntimeState::reset();
    RuntimeState &s = RuntimeState::instance();
    s.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
    s.ServerDBString = db.connectionString();
    s.ServerDBType = QStringLiteral("MYSQL");
    s.SysUserID = db.scalar(QStringLiteral("SELECT ID FROM SMS_USERS")).toInt();
    s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
    RunningComponents::reset();
    int exits = 0;
    RunningComponents::instance().hooks().exit = [&] { ++exits; };

    ComponentStartSequence({}).run();

    RunningComponents &running = RunningComponents::instance();
    EXPECT_EQ(running.RunningSMPP.keys(), QStringList{QStringLiteral("SMPP") + QString::number(live)});
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("bind_transceiver")).has_value());
    ASSERT_TRUE(running.MessageProcessor());
    EXPECT_EQ(RunningComponents::status(*running.MessageProcessor()), 1);
    QFile log(home.path() + QStringLiteral("/QOVA[01].log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection peer started."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection closed failed to start.")));
    EXPECT_TRUE(text.contains(QStringLiteral(" Message Processor Engine running.")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {live}).toInt(), 1);

    running.ShutdownServer();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("unbind")).has_value());
    EXPECT_TRUE(running.RunningSMPP.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {live}).toInt(), 0);

    RunningComponents::reset();
    RuntimeState::reset();
    MessageSink::setInstance(nullptr);
    CTimeout::setTimeUnitMs(1000);
}
