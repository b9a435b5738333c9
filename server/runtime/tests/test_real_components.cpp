#include "common/CTimeout.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/clsData.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentStartSequence.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/tests/InstallationKeys.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"
#ifdef QOVA_HAVE_QOVAPDUThreadMGR
#include "testing/modem/ModemSimulator.h"
#endif

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// QOVA's runtime as its start-up leaves it, on a test database of its own,
// with the real server programs registered through the component fronts.
class RealComponents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::available())
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        ASSERT_TRUE(home.isValid());
        qputenv("QOVA_HOME", home.path().toUtf8());
        qputenv("QOVA_REGISTRY", (home.path() + QStringLiteral("/registry.reg")).toUtf8());
        MessageSink::setInstance(sink);
        CTimeout::setTimeUnitMs(40);
        ComponentBridges::install();
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    }
    void TearDown() override
    {
        RunningComponents::reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        CTimeout::setTimeUnitMs(1000);
    }

    // The SYSTEM user, the settings row, a job and a folder, so the start
    // sequence asks nothing; then the shared state the start-up fills.
    void prepareRuntime(int jobAccount)
    {
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('SYSTEM', 'SYSTEM USER', 1)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL) VALUES ('', 5)"));
        db->exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES ('j', 1, 0, ?, '')"),
                 {jobAccount});
        db->exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));

        RuntimeState::reset();
        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
        s.ServerDBString = db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        s.SysUserID = db->scalar(QStringLiteral("SELECT ID FROM SMS_USERS")).toInt();
        s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
        RunningComponents::reset();
        RunningComponents::instance().hooks().exit = [this] { ++exits; };
    }
    QString serverLog() const
    {
        QFile log(home.path() + QStringLiteral("/QOVA[01].log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    int state(int account) const
    {
        return db->scalar(QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {account}).toInt();
    }

    QTemporaryDir home;
    std::shared_ptr<TestMessageSink> sink = std::make_shared<TestMessageSink>();
    std::unique_ptr<TestDatabase> db;
    int exits = 0;
};

} // namespace

// The start sequence and the shut-down with the real SMPP worker and message
// processor, as QOVA wires them, against the SMSC peer.
TEST_F(RealComponents, StartSequenceBindsAndShutdownUnbinds)
{
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    SmscPeer peer;
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();

    // BIND_TIMEOUT bounds the connect and the bind's answer from the peer: 2 s
    // here, room on a loaded machine.
    auto addAccount = [&](const QString &name, int port) {
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, "
                               "PASSWORD, SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, "
                               "BIND_TIMEOUT, MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, RETRY_COUNT, "
                               "RETRY_INTERVAL, MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES (?, 'S', 'A', '127.0.0.1', "
                               "?, 'Transceiver', 'esme', 'pw', '', '3.4', 1, 1, '', 'SRC', 50, 160, 1, 50, 0, 0, 1, 10, 0, 3)"),
                {name, port});
        return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    };
    const int live = addAccount(QStringLiteral("peer"), peer.port());
    addAccount(QStringLiteral("closed"), 1);
    prepareRuntime(live);

    ComponentStartSequence({}).run();

    RunningComponents &running = RunningComponents::instance();
    EXPECT_EQ(running.RunningSMPP.keys(), QStringList{QStringLiteral("SMPP") + QString::number(live)});
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("bind_transceiver")).has_value());
    ASSERT_TRUE(running.MessageProcessor());
    EXPECT_EQ(RunningComponents::status(*running.MessageProcessor()), 1);
    const QString text = serverLog();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection peer started."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection closed failed to start.")));
    EXPECT_TRUE(text.contains(QStringLiteral(" Message Processor Engine running.")));
    EXPECT_EQ(state(live), 1);

    running.ShutdownServer();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("unbind")).has_value());
    EXPECT_TRUE(running.RunningSMPP.isEmpty());
    EXPECT_EQ(state(live), 0);
}

// A server database from an earlier installation lacks the staging table
// the SMPP worker prepares its statements on: the start-up creates it before
// any component starts, and the connection starts and binds.
TEST_F(RealComponents, AnInstalledDatabaseWithoutTheStagingTableStartsItsConnection)
{
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    SmscPeer peer;
    ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
    db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, "
                            "PASSWORD, SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, "
                            "BIND_TIMEOUT, MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, RETRY_COUNT, "
                            "RETRY_INTERVAL, MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES ('peer', 'S', 'A', "
                            "'127.0.0.1', ?, 'Transceiver', 'esme', 'pw', '', '3.4', 1, 1, '', 'SRC', 50, 160, 1, 50, 0, "
                            "0, 1, 10, 0, 3)"),
             {peer.port()});
    const int account = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    prepareRuntime(account);
    db->exec(QStringLiteral("DROP TABLE SMS_MESSAGE_PARTS_IN"));

    // The installation's settings, and the start-up as QOVA runs it.
    ASSERT_NO_FATAL_FAILURE(InstallationKeys::writeBoth(*db));
    StartupSequence::Hooks hooks;
    hooks.anotherInstanceRunning = [] { return false; };
    hooks.showSplash = [] { ComponentStartSequence({}).run(); };
    ASSERT_TRUE(StartupSequence::Main(hooks));

    RunningComponents &running = RunningComponents::instance();
    EXPECT_EQ(running.RunningSMPP.keys(), QStringList{QStringLiteral("SMPP") + QString::number(account)});
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("bind_transceiver")).has_value());
    EXPECT_EQ(state(account), 1);
    const QString text = serverLog();
    EXPECT_TRUE(text.contains(QStringLiteral(" Created in the server database: table SMS_MESSAGE_PARTS_IN")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection peer started."))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral(" Created in the server database:")),
              text.indexOf(QStringLiteral(" Checking Connections...")));

    running.ShutdownServer();
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("unbind")).has_value());
}

#ifdef QOVA_HAVE_QOVAPDUThreadMGR
// The start sequence and the shut-down with the real GSM modem worker, as
// QOVA wires it, against the modem simulator: the automatic connection on the
// simulator's port starts and sends, the one on a port that is not there
// fails, and the shut-down stops the started one.
TEST_F(RealComponents, StartSequenceStartsTheModemWorkerAndShutdownStopsIt)
{
    ModemSimulator sim;
    if (!sim.start())
        QOVA_MISSING_PART("no pseudo-terminal: " << sim.errorString().toStdString());

    // LATENCY is the modem's read delay: the start takes the identity reply
    // by one read after it, so it leaves the simulator room on a loaded machine.
    auto addAccount = [&](const QString &name, const QString &port) {
        db->exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, ENQUIRELINK_INTERVAL, DATAPOLL_INTERVAL, "
                                "PORTNAME, LATENCY, BIND_MODE, LOGGING, IMEI, NO_OF_TRY) "
                                "VALUES (?, 'P', 'A', 50, 1, ?, 250, 'Transceiver', 0, '', 2)"),
                 {name, port});
        return db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    };
    const int gsm = addAccount(QStringLiteral("gsm"), sim.portPath());
    const int missing = addAccount(QStringLiteral("noport"), home.path() + QStringLiteral("/ttyNone"));
    prepareRuntime(gsm);
    db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, MESSAGE_TEXT, `UNICODE`) "
                            "VALUES (?, 5, 9999, '4915550001', 'hello', 0)"),
             {gsm});

    ComponentStartSequence({}).run();

    RunningComponents &running = RunningComponents::instance();
    EXPECT_EQ(running.RunningPhones.keys(), QStringList{QStringLiteral("PHONE") + QString::number(gsm)});
    const QString text = serverLog();
    EXPECT_FALSE(text.contains(QStringLiteral(" Component QOVAPDUThreadMGR.CService is not available."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection gsm started."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" Connection noport failed to start.")));
    EXPECT_EQ(state(gsm), 1);
    EXPECT_EQ(state(missing), 2);

    // The started worker runs on its own thread: the queued row reaches the modem.
    for (QDeadlineTimer bound(30000); !bound.hasExpired() && sim.submissions().isEmpty();)
        QThread::msleep(10);
    ASSERT_EQ(sim.submissions().size(), 1);
    EXPECT_EQ(ModemSimulator::submitDestination(sim.submissions().first().pdu), QStringLiteral("4915550001"));

    running.ShutdownServer();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(running.RunningPhones.isEmpty());
    EXPECT_EQ(state(gsm), 0);
    EXPECT_TRUE(serverLog().contains(QStringLiteral(" Shutting down active GSM Device accounts...")));
}
#endif
