// The sample keyword processor as an operator sets it up: the library the
// build leaves in the plug-in folder, registered and saved the way the
// keyword processor editor does it, started by QOVA's start sequence, and
// answering an SMS from the SMSC peer.
#include "common/CTimeout.h"
#include "platform/com/ComRegistry.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/config/KeywordProcessorForm.h"
#include "server/config/KeywordProcessorRepository.h"
#include "server/config/PluginRegistration.h"
#include "server/console/clsData.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentStartSequence.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"
#include "testing/smsc/SmscPeer.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr auto Sender = "4917000";

class KeywordSample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::available())
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        if (!SmscPeer::available())
            QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
        // A program folder and registry file of the test's own; the plug-in
        // folder is the one the build fills.
        env = std::make_unique<AgentTestEnvironment>(40);
        ASSERT_TRUE(env->isValid());
        qputenv(ComRegistry::PluginFolderVariable, QByteArrayLiteral(QOVA_PLUGIN_FOLDER));
        MessageSink::setInstance(sink);
        ComponentBridges::install();
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(env->setServerDatabase(db->connectionString()));
        ASSERT_TRUE(peer.start()) << peer.errorString().toStdString();
    }

    void TearDown() override
    {
        RunningComponents::reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        db.reset();
        env.reset();
        CTimeout::setTimeUnitMs(1000);
    }

    // A transceiver to the peer that starts with the server, and what the
    // start sequence finds in place on an installed server.
    int prepareServer()
    {
        db->exec(QStringLiteral(
                     "INSERT INTO SMS_ACCOUNT (NAME, TYPE, STARTMODE, SMSC_IP, SMSC_PORT, BIND_MODE, SYSTEM_ID, PASSWORD, "
                     "SYSTEM_TYPE, INTERFACE_VERSION, ADDR_TON, ADDR_NPI, ADDRESS_RANGE, SOURCE_ADDR, BIND_TIMEOUT, "
                     "MESSAGE_LENGTH, DATAPOLL_INTERVAL, ENQUIRELINK_INTERVAL, LOGGING, RETRY_COUNT, RETRY_INTERVAL, "
                     "MAX_MESSAGES, USE_PAYLOAD_TLV, NO_OF_TRY) VALUES ('SMSC', 'S', 'A', '127.0.0.1', ?, 'Transceiver', "
                     "'esme', 'pw', '', '3.4', 1, 1, '', '1234', 2, 160, 1, 50, 0, 0, 1, 10, 0, 3)"),
                 {peer.port()});
        const int account = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('SYSTEM', 'SYSTEM USER', 1)"));
        db->exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL) VALUES ('', 5)"));
        db->exec(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS) VALUES ('j', 1, 0, ?, '')"),
                 {account});
        db->exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('L', 'mine')"));

        RuntimeState::reset();
        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = env->home() + QStringLiteral("/QOVA.log");
        s.ServerDBString = db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        s.SysUserID = db->scalar(QStringLiteral("SELECT ID FROM SMS_USERS")).toInt();
        s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
        RunningComponents::reset();
        RunningComponents::instance().hooks().exit = [] {};
        return account;
    }

    // Runs this thread's events (the peer's output among them) until the
    // condition holds or a generous bound passes.
    bool waitUntil(const std::function<bool()> &condition)
    {
        QDeadlineTimer bound(30000);
        while (!condition()) {
            if (bound.hasExpired())
                return false;
            peer.waitForEvent([](const QJsonObject &) { return false; }, 50, peer.eventCount());
        }
        return true;
    }

    int count(const QString &sql, const QVariantList &values = {}) const { return db->scalar(sql, values).toInt(); }

    std::unique_ptr<AgentTestEnvironment> env;
    std::shared_ptr<TestMessageSink> sink = std::make_shared<TestMessageSink>();
    std::unique_ptr<TestDatabase> db;
    SmscPeer peer;
};

} // namespace

TEST_F(KeywordSample, StatFromTheSmscGetsOneStatusReply)
{
    const int account = prepareServer();
    const QString library = QDir(QStringLiteral(QOVA_PLUGIN_FOLDER)).filePath(QStringLiteral(QOVA_DEMO_LIBRARY));
    ASSERT_TRUE(QFileInfo(library).isFile()) << library.toStdString();
    ASSERT_EQ(RunningComponents::instance().registry().pluginFolder(), QFileInfo(library).absolutePath());

    // Register, then OK: the editor's checks pass and the row is saved.
    const PluginRegistration plugins(RunningComponents::instance().registry());
    plugins.registerLibrary(library);
    ASSERT_TRUE(plugins.IsRegistered(QStringLiteral("Demo.CDemo")));
    KeywordProcessorForm form;
    form.txtServiceName = QStringLiteral("Demo");
    form.txtLocation = library;
    form.txtProgId = QStringLiteral("Demo.CDemo");
    form.keywords = {QStringLiteral("STAT")};
    form.acceptingIds = {account};
    form.replyId = account;
    const KeywordProcessorRepository repository(*RuntimeState::instance().BaseData, RuntimeState::instance().ServerDBString);
    const ValidationResult checked =
        form.Data_is_Valid(QString(), {[&](const QString &name) { return repository.nameInUse(name); }});
    ASSERT_TRUE(checked.ok) << checked.message.toStdString();
    const qint32 service = repository.save(form, QString(), false);
    ASSERT_GT(service, 0);

    ComponentStartSequence({}).run();
    RunningComponents &running = RunningComponents::instance();
    ASSERT_TRUE(running.MessageProcessor());
    ASSERT_EQ(RunningComponents::status(*running.MessageProcessor()), 1);
    ASSERT_TRUE(peer.waitForPdu(QStringLiteral("bind_transceiver")).has_value());

    ASSERT_GE(peer.sendDeliverSm({{"source_addr", Sender}, {"destination_addr", "1234"}}, "STAT"), 0);
    const std::optional<QJsonObject> reply = peer.waitForPdu(QStringLiteral("submit_sm"), 30000);
    ASSERT_TRUE(reply.has_value()) << "no reply; server log:\n" << AgentTestEnvironment::readLog(RuntimeState::instance().ServerLogFile).toStdString();
    const QJsonObject fields = reply->value("fields").toObject();
    EXPECT_EQ(fields.value("destination_addr").toString(), QString::fromLatin1(Sender));
    EXPECT_EQ(QByteArray::fromHex(reply->value("short_message_hex").toString().toLatin1()),
              QByteArrayLiteral("SMS Server is running."));

    // A message that is no keyword handled by a later pass, the keyword
    // message's outcome recorded and the reply row settled: anything sent
    // twice would have gone out by then.
    ASSERT_GE(peer.sendDeliverSm({{"source_addr", Sender}, {"destination_addr", "1234"}}, "HELLO"), 0);
    ASSERT_TRUE(waitUntil([&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE MESSAGE_TEXT = 'HELLO' "
                                    "AND RULESTAT <> 0 AND AGENTSTAT <> 0"))
                == 1
            && count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE MESSAGE_TEXT = 'STAT' AND AGENTSTAT <> 0"))
                == 1
            && count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ? AND MESSAGE_STATUS <> 0"),
                     {service})
                == 1;
    }));
    EXPECT_EQ(peer.pdus(QStringLiteral("submit_sm")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?"), {service}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT AGENTSTAT FROM SMS_MESSAGE_POOL_IN WHERE MESSAGE_TEXT = 'STAT'")), 2);

    running.ShutdownServer();
    EXPECT_TRUE(peer.waitForPdu(QStringLiteral("unbind")).has_value());
}
