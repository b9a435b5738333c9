#include "processor/tests/ProcessorLiveTest.h"

#include "agents/recvmanager/Manager.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "processor/ProcessorEngine.h"
#include "util/RotatingLog.h"

#include "common/CTimeout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>

using namespace QOVAMessageProcessor;

namespace {

int liveManagers()
{
    return int(Manager::host()->apartments().size());
}

TEST_F(ProcessorLiveTest, WrongCallerIdentityChangesNothing)
{
    const int in = bed->addAccount("in");
    QOVAMessageProcessor::CManager fresh;
    const QString moved = env->home() + QStringLiteral("/moved.log");
    EXPECT_EQ(fresh.StartManager("1", "wrong", "MYSQL", db->connectionString(), moved), -1);
    EXPECT_EQ(fresh.Status(), 0);
    EXPECT_EQ(fresh.GetData(), "");

    ASSERT_EQ(start(), 1);
    EXPECT_EQ(manager->StartManager("1", callerIdentity().toLower(), "MYSQL", db->connectionString(), moved), -1);
    EXPECT_EQ(manager->Status(), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("Invalid call to Message Processor")));
    EXPECT_TRUE(AgentTestEnvironment::readLog(moved).isEmpty());
    // Still polling.
    const int id = bed->addReceived(in, "555", "hi");
    EXPECT_TRUE(handled(id));
}

TEST_F(ProcessorLiveTest, StartTwiceMakesNothingTwice)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    bed->addKeywordProcessor("Replies", {"OK", "LIVE"}, {in}, out);
    bed->addKeywordProcessor("Other", {"OTHER"}, {in}, out);
    // A row every pass offers again (its Null sender is a row error), so
    // that every pass leaves its "New messages received..." line.
    db->exec("INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_TEXT, RECEIVE_DATE, RECEIVE_TIME, MSG_ALLRECVD) "
             "VALUES (?, 'no sender', '2024-03-01', '10:15:00', 1)",
             {in});
    const int before = liveManagers();
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(liveManagers(), before + 2);
    const int id = bed->addReceived(in, "555", "ok once");
    ASSERT_TRUE(waitUntil([&] { return bed->codes(id).second == 2; }));
    // One plug-in object per keyword processor.
    const int live = bed->addReceived(in, "555", "live count");
    ASSERT_TRUE(waitUntil([&] { return bed->codes(live).second == 2; }));
    EXPECT_EQ(bed->value("SELECT MESSAGE_TEXT FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT LIKE '%live count'").toString(),
              QStringLiteral("2|live count"));

    // One pass per tick of the one poll timer, and the ticks a poll period
    // apart: a second timer or handler would show as more passes than ticks.
    struct Ticks {
        QMutex mutex;
        QList<qint64> at;
    };
    auto ticks = std::make_shared<Ticks>();
    QElapsedTimer clock;
    clock.start();
    const QString passLine = QStringLiteral("New messages received...");
    qint64 periodMs = 0;
    int passesBefore = 0;
    QMetaObject::Connection counter;
    manager->apartment()->call<ProcessorEngine>([&](ProcessorEngine &engine) {
        // Between two events of the processor's thread: no pass is running.
        periodMs = qint64(engine.pollTimer().TimeOutValue()) * CTimeout::timeUnitMs();
        passesBefore = int(log().count(passLine));
        counter = QObject::connect(&engine.pollTimer(), &CTimeout::Timeout, [ticks, clock] {
            QMutexLocker lock(&ticks->mutex);
            ticks->at.append(clock.elapsed());
        });
    });
    ASSERT_GT(periodMs, 0);
    const auto tickCount = [&] {
        QMutexLocker lock(&ticks->mutex);
        return int(ticks->at.size());
    };
    ASSERT_TRUE(waitUntil([&] { return tickCount() >= 8; }));
    stop(); // served between two passes: the count below is complete
    QObject::disconnect(counter);
    QMutexLocker lock(&ticks->mutex);
    EXPECT_EQ(int(log().count(passLine)) - passesBefore, int(ticks->at.size()));
    // Each tick is taken after its pass, which restarts the period: over the
    // ticks together no slow pass can make the spacing look shorter.
    EXPECT_GE(ticks->at.last() - ticks->at.first(), (ticks->at.size() - 1) * periodMs * 9 / 10);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT LIKE '%ok once'"), 1);
    EXPECT_EQ(liveManagers(), before);
}

TEST_F(ProcessorLiveTest, ReceiveIntervalDefaultsToFive)
{
    enum class Settings { NullInterval, NoRow, TextInterval };
    for (Settings settings : {Settings::NullInterval, Settings::NoRow, Settings::TextInterval}) {
        SCOPED_TRACE(int(settings));
        stop();
        db->truncateAll();
        db->exec("DELETE FROM SMS_SERVERSETTINGS");
        if (settings == Settings::NullInterval) {
            db->exec("ALTER TABLE SMS_SERVERSETTINGS MODIFY RECEIVE_INTERVAL INT NULL");
            db->exec("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES (NULL)");
        } else if (settings == Settings::TextInterval) {
            db->exec("ALTER TABLE SMS_SERVERSETTINGS MODIFY RECEIVE_INTERVAL VARCHAR(10) NULL");
            db->exec("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES ('abc')");
        }
        QFile::remove(RotatingLog::liveFileName(logFile()));
        const int in = bed->addAccount("in");
        bed->addRule("any", 1, StoredRule{});
        QList<int> ids;
        for (int i = 0; i < 30; ++i)
            ids << bed->addReceived(in, "555", QStringLiteral("m%1").arg(i));
        ASSERT_EQ(start(), 1);
        for (int id : ids)
            ASSERT_TRUE(handled(id));
        // The first pass took one batch of five times the interval.
        const QString text = log();
        const qsizetype first = text.indexOf(QStringLiteral("Initiating message processing"));
        const qsizetype end = text.indexOf(QStringLiteral("Completed processing new messages"), first);
        ASSERT_GT(end, first);
        EXPECT_EQ(text.mid(first, end - first).count(QStringLiteral("Executing Rules on Message")), 25);
    }
}

TEST_F(ProcessorLiveTest, IntervalOfZeroStartsWithoutPolling)
{
    db->exec("DELETE FROM SMS_SERVERSETTINGS");
    db->exec("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES (0)");
    const int id = bed->addReceived(bed->addAccount("in"), "555", "hi");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(manager->Status(), 1);
    letPollsRun(4);
    EXPECT_EQ(bed->codes(id), std::make_pair(0, 0));
    EXPECT_TRUE(log().contains(QStringLiteral("Receive interval is 0 or less; received messages will not be processed.")));
}

TEST_F(ProcessorLiveTest, DialectWords)
{
    const int in = bed->addAccount("in");
    ASSERT_EQ(start(QStringLiteral("FOXPRO")), 1);
    ASSERT_TRUE(waitUntil([&] { return log().contains(QStringLiteral("Error while processing messages. Sub: CheckMessages")); }));
    stop();
    const int id = bed->addReceived(in, "555", "hi");
    ASSERT_EQ(start(QStringLiteral("mysql")), 1);
    EXPECT_TRUE(handled(id));
    EXPECT_FALSE(log().contains(db->password())) << "the password reached the log";
}

TEST_F(ProcessorLiveTest, GetDataListsWhatWasLoaded)
{
    QOVAMessageProcessor::CManager idle;
    EXPECT_EQ(idle.GetData(), "");
    const int u1 = bed->addUser("a");
    bed->addUser("gone", 1);
    const int u2 = bed->addUser("b");
    const int a1 = bed->addAccount("in");
    bed->addAccount("old", QVariant(), QVariant(), QVariant(), 1);
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(manager->GetData(), QStringLiteral("<USERS>%0,%1,%2</USERS><ACCOUNTS>%3</ACCOUNTS><SERVICES></SERVICES><RULES></RULES>")
                                      .arg(systemUser).arg(u1).arg(u2).arg(a1));
    stop();
    const int r2 = bed->addRule("late", 2, StoredRule{});
    const int r1 = bed->addRule("early", 1, StoredRule{});
    const int s = bed->addKeywordProcessor("Typed", {"X"}, {a1}, a1, "None", "E");
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(manager->GetData(), QStringLiteral("<USERS>%0,%1,%2</USERS><ACCOUNTS>%3</ACCOUNTS><SERVICES>%4</SERVICES><RULES>%5,%6</RULES>")
                                      .arg(systemUser).arg(u1).arg(u2).arg(a1).arg(s).arg(r1).arg(r2));
    stop();
    EXPECT_EQ(manager->GetData(), "");
    EXPECT_EQ(manager->Status(), 0);
}

TEST_F(ProcessorLiveTest, KeywordHandOffEndToEnd)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 1, 1);
    const int other = bed->addAccount("other");
    // Database order decides: the catch-all of a processor that serves only "other" comes first.
    const int catchAll = bed->addKeywordProcessor("CatchAll", {"#5052717434#"}, {other}, out);
    (void)catchAll;
    db->exec("DELETE FROM SMS_SERVICECOMMANDS");
    const int replies = bed->addKeywordProcessor("Replies", {"OK"}, {in}, out);
    const int typed = bed->addKeywordProcessor("Typed", {"TYPED"}, {in}, out, "None", "E");
    bed->addRule("rule", 1, replying("Rule reply", out));

    const int keyword = bed->addReceived(in, "555", "ok hello");
    const int noCommand = bed->addReceived(in, "555", "nothing");
    const int notServed = bed->addReceived(other, "555", "ok there");
    const int notTypeI = bed->addReceived(in, "555", "typed x");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(keyword).second == 2; }));
    EXPECT_EQ(bed->codes(keyword).first, 2);
    EXPECT_TRUE(log().contains(QStringLiteral("Message %1 passed to AgentFramework.").arg(keyword)));
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ? AND ACCOUNT_ID = ? AND MESSAGE_TO = '555' "
                         "AND MESSAGE_TEXT LIKE '%ok hello'",
                         {replies, out}),
              1);
    for (int id : {noCommand, notServed, notTypeI}) {
        ASSERT_TRUE(handled(id));
        EXPECT_EQ(bed->codes(id).second, 3) << id;
    }
    // Counted once every row is handled: the plug-in may answer first.
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = 9998 AND MESSAGE_TEXT = 'Rule reply'"), 4);
    (void)typed;

    // With the catch-all first, every message is its processor's or no one's.
    stop();
    db->exec("DELETE FROM SMS_SERVICECOMMANDS");
    db->exec("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (?, '#5052717434#')", {catchAll});
    db->exec("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (?, 'OK')", {replies});
    const int shadowed = bed->addReceived(in, "555", "ok again");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(shadowed));
    EXPECT_EQ(bed->codes(shadowed).second, 3);
}

TEST_F(ProcessorLiveTest, UnregisteredPluginFailsTheStart)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    bed->addKeywordProcessor("A", {"OK"}, {in}, in);
    bed->addKeywordProcessor("B", {"BB"}, {in}, in, "Missing.Agent");
    const int id = bed->addReceived(in, "555", "hi");
    const int before = liveManagers();
    EXPECT_EQ(start(), -1);
    EXPECT_EQ(manager->Status(), -1);
    EXPECT_EQ(liveManagers(), before);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("Manager Initialization successful for A")));
    EXPECT_TRUE(text.contains(QStringLiteral("Manager Initialization failed for B")));
    EXPECT_TRUE(text.contains(QStringLiteral("Destroying Agent Framework...")));
    letPollsRun(4);
    EXPECT_EQ(bed->codes(id), std::make_pair(0, 0));
    // A Null Logging fails the start as well.
    stop();
    db->exec("UPDATE SMS_SERVICE SET PROGID = 'TestAgent.CAgent', LOGGING = NULL WHERE NAME = 'B'");
    EXPECT_EQ(start(), -1);
    EXPECT_TRUE(log().contains(QStringLiteral("Error initialising Agent Framework. Sub: InitAgentFramework")));
}

TEST_F(ProcessorLiveTest, HangingPluginDoesNotStopTheProcessor)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    bed->addKeywordProcessor("A", {"WAIT"}, {in}, out);
    const int b = bed->addKeywordProcessor("B", {"OK"}, {in}, out);
    bed->addRule("rule", 1, replying("Rule", out));
    const int blocked = bed->addReceived(in, "555", "wait hangs");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(blocked).second == 1; }));
    const int later = bed->addReceived(in, "555", "ok later");
    ASSERT_TRUE(waitUntil([&] { return bed->codes(later).second == 2; }));
    EXPECT_EQ(bed->codes(later).first, 2);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?", {b}), 1);
    stop();
    EXPECT_EQ(manager->Status(), 0);
    EXPECT_EQ(bed->codes(blocked).second, -1);
    env->releaseLatch(QStringLiteral("hangs"));
}

TEST_F(ProcessorLiveTest, StopDuringAPassLeavesTheRestWaiting)
{
    const int in = bed->addAccount("in");
    bed->addRule("any", 1, StoredRule{});
    QList<int> ids;
    for (int i = 0; i < 30; ++i)
        ids << bed->addReceived(in, "555", QStringLiteral("m%1").arg(i));
    // Hold the first row, so that the pass waits inside its first update.
    QSqlDatabase admin = db->database();
    ASSERT_TRUE(admin.transaction());
    QSqlQuery lock(admin);
    ASSERT_TRUE(lock.exec(QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL_IN WHERE ID = %1 FOR UPDATE").arg(ids.first())));
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return log().contains(QStringLiteral("Executing Rules on Message : %1").arg(ids.first())); }));
    // Queued behind the waiting pass: served at its next yield.
    QObject *engine = manager->apartment()->object();
    QMetaObject::invokeMethod(engine, [engine] { static_cast<ProcessorEngine *>(engine)->StopManager(); }, Qt::QueuedConnection);
    ASSERT_TRUE(admin.commit());
    ASSERT_TRUE(waitUntil([&] { return manager->Status() == 0; }));
    const int touched = bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT <> 0 OR AGENTSTAT <> 0");
    EXPECT_GE(touched, 1);
    EXPECT_LT(touched, 25);
    letPollsRun(3);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT <> 0 OR AGENTSTAT <> 0"), touched);
    ASSERT_EQ(start(), 1);
    for (int id : ids)
        EXPECT_TRUE(handled(id));
}

} // namespace

namespace {

TEST_F(ProcessorLiveTest, PluginFailureIsNotOfferedAgain)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    bed->addKeywordProcessor("Fails", {"ZERO"}, {in}, in);
    const int id = bed->addReceived(in, "555", "zero");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(id).second == -1; }));
    letPollsRun(6);
    EXPECT_EQ(bed->codes(id), std::make_pair(4, -1));
    EXPECT_EQ(log().count(QStringLiteral("Message %1 passed to AgentFramework.").arg(id)), 1);
}

} // namespace

namespace {

// A keyword processor's worker goes and its replacement hangs in Init: the
// passes go on, rules answer, and its messages wait for it.
TEST_F(ProcessorLiveTest, RulesAnswerWhileAKeywordProcessorsReplacementHangsInInit)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    // Only the latch holds Init: the process time-out is far beyond the test.
    ASSERT_TRUE(env->setTimeouts(100000, 20));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    const int agent = bed->addKeywordProcessor("Holds", {"QUIT", "OK"}, {in}, out, "TestAgent.InitHolds");
    bed->addRule("rule", 1, replying("Rule reply", out));
    const QString agentLog = env->home() + QStringLiteral("/Holds.log");
    const auto agentLogCount = [&](const QString &line) { return int(AgentTestEnvironment::readLog(agentLog).count(line)); };

    const int quit = bed->addReceived(in, "555", "quit");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(quit).second == 2; }));
    ASSERT_TRUE(waitUntil([&] { return agentLogCount(QStringLiteral("Worker thread shut down.")) == 1; }));
    ASSERT_TRUE(env->holdInit(QStringLiteral("e2e")));
    // Handed over to the worker that has gone: it waits for the replacement.
    const int first = bed->addReceived(in, "555", "ok first");
    ASSERT_TRUE(waitUntil([&] { return agentLogCount(QStringLiteral("Loading custom DLL (TestAgent.InitHolds)")) == 2; }));

    const int second = bed->addReceived(in, "555", "ok second");
    const int ruled = bed->addReceived(in, "777", "hello");
    const auto ruleReplies = [&] {
        return bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TO = '777' AND MESSAGE_TEXT = 'Rule reply'");
    };
    if (!waitUntil([&] { return ruleReplies() > 0; })) {
        env->releaseLatch(QStringLiteral("e2e")); // so that the stop need not wait for it
        FAIL() << "no rule reply while the keyword processor's Init is held";
    }
    // Three more passes offer the refused message while Init is still held.
    const QString refused = QStringLiteral("Message %1 could not be passed to AgentFramework.").arg(second);
    const int refusals = int(log().count(refused));
    ASSERT_TRUE(waitUntil([&] { return int(log().count(refused)) >= refusals + 3; }));
    EXPECT_EQ(ruleReplies(), 1);
    EXPECT_EQ(bed->codes(ruled), std::make_pair(2, 3));
    EXPECT_EQ(bed->codes(first).second, 1);
    EXPECT_EQ(bed->codes(second).second, 0);
    EXPECT_EQ(agentLogCount(QStringLiteral("Loading custom DLL (TestAgent.InitHolds)")), 2);

    env->releaseLatch(QStringLiteral("e2e"));
    ASSERT_TRUE(waitUntil([&] { return bed->codes(first).second == 2 && bed->codes(second).second == 2; }));
    for (const char *text : {"%ok first", "%ok second"})
        EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ? AND MESSAGE_TEXT LIKE ?",
                             {agent, QString::fromLatin1(text)}),
                  1)
            << text;
    EXPECT_EQ(ruleReplies(), 1);
}

} // namespace
