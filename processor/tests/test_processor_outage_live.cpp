// The processor, its keyword processing manager and the test plug-in when
// the database goes away under them, and rows that cannot be handled.
#include "processor/tests/ProcessorLiveTest.h"

#include "platform/db/ReconnectingConnection.h"
#include "testing/db/OwnDbServer.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace QOVAMessageProcessor;

namespace {

// Where the log's line about a row starts; -1 when it has none.
qsizetype lineOf(const QString &log, const QString &text, int id)
{
    const QRegularExpression line(QRegularExpression::escape(text + QString::number(id)) + QStringLiteral("\\b"));
    const QRegularExpressionMatch m = line.match(log);
    return m.hasMatch() ? m.capturedStart() : -1;
}

// Every id has its line in the log, and the last of them comes within the
// log's first two passes.
void expectWithinTwoPasses(const QString &log, const QString &text, const QList<int> &ids, const char *what)
{
    qsizetype last = 0;
    for (int id : ids) {
        const qsizetype at = lineOf(log, text, id);
        ASSERT_GE(at, 0) << id;
        last = qMax(last, at);
    }
    EXPECT_LE(log.left(last).count(QStringLiteral("New messages received...")), 2) << what;
}

TEST_F(ProcessorLiveTest, RowsThatCannotBeHandledDoNotHoldTheOthersBack)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 1, 1);
    bed->addRule("rule", 1, replying("Reply", out));
    // Thirty rows the pass cannot handle (no sender), which stay waiting,
    // ahead of five good ones; the poll takes 25 rows.
    QList<int> stuck, good;
    for (int i = 0; i < 30; ++i) {
        stuck << bed->addReceived(in, "555", QStringLiteral("stuck %1").arg(i));
        db->exec("UPDATE SMS_MESSAGE_POOL_IN SET MESSAGE_FROM = NULL WHERE ID = ?", {stuck.last()});
    }
    for (int i = 0; i < 5; ++i)
        good << bed->addReceived(in, "555", QStringLiteral("good %1").arg(i));
    ASSERT_EQ(start(), 1);
    for (int id : good) {
        ASSERT_TRUE(handled(id)) << id;
        EXPECT_EQ(bed->codes(id), std::make_pair(2, 4)) << id;
    }
    ASSERT_NO_FATAL_FAILURE(expectWithinTwoPasses(log(), QStringLiteral("Executing Rules on Message : "), good,
                                                  "the good rows are reached within two passes"));
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Reply'"), 5);
    // The stuck rows stay waiting and are still offered, oldest first.
    letPollsRun(3);
    for (int id : stuck)
        EXPECT_EQ(bed->codes(id), std::make_pair(0, 0)) << id;
    EXPECT_TRUE(log().contains(QStringLiteral("Error while processing messages. Sub: CheckMessages")));
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Reply'"), 5);
}

// A keyword processor whose worker hung and could not be replaced refuses
// its messages for now; thirty of them ahead of five for another one.
TEST_F(ProcessorLiveTest, RefusedHandOffsDoNotHoldTheOthersBack)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    ASSERT_TRUE(env->setTimeouts(30, 20));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 0, 0);
    bed->addKeywordProcessor("A", {"WAIT"}, {in}, out);
    const int b = bed->addKeywordProcessor("B", {"OK"}, {in}, out);
    const int hung = bed->addReceived(in, "555", "wait stuck");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(hung).second == 1; }));
    // A's replacement worker cannot load the plug-in; B's worker runs on.
    ASSERT_TRUE(env->registerEntry(QStringLiteral("TestAgent.CAgent"), env->home() + QStringLiteral("/elsewhere.so")));
    ASSERT_TRUE(waitUntil([&] { return bed->codes(hung).second == -1; }));

    const qsizetype from = log().size();
    QList<int> refused, good;
    QSqlDatabase admin = db->database();
    ASSERT_TRUE(admin.transaction()); // all seen by the same pass
    for (int i = 0; i < 30; ++i)
        refused << bed->addReceived(in, "555", QStringLiteral("wait %1").arg(i));
    for (int i = 0; i < 5; ++i)
        good << bed->addReceived(in, "555", QStringLiteral("ok %1").arg(i));
    ASSERT_TRUE(admin.commit());
    for (int id : good)
        ASSERT_TRUE(waitUntil([&] { return bed->codes(id).second == 2; })) << id;
    const QString text = log().mid(from);
    ASSERT_NO_FATAL_FAILURE(expectWithinTwoPasses(text, QStringLiteral("\tMessage "), good,
                                                  "the good rows are handed on within two passes"));
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ?", {b}), 5);
    for (int id : refused)
        EXPECT_EQ(bed->codes(id), std::make_pair(4, 0)) << id; // offered again
    EXPECT_TRUE(text.contains(QStringLiteral("Message %1 could not be passed to AgentFramework.").arg(refused.first())));
    stop();
    env->releaseLatch(QStringLiteral("stuck"));
}

TEST_F(ProcessorLiveTest, KilledSessionIsOpenedAgainWithoutRepeatingAReply)
{
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 1, 1);
    bed->addRule("rule", 1, replying("Rule reply", out));
    const int first = bed->addReceived(in, "555", "first");
    ASSERT_EQ(start(), 1);
    ASSERT_TRUE(handled(first));

    // Every session of the system's account goes: the processor's.
    ASSERT_GT(db->killSessions(), 0);

    const int second = bed->addReceived(in, "555", "second");
    ASSERT_TRUE(handled(second));
    EXPECT_EQ(bed->codes(second), std::make_pair(2, 4));
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Rule reply'"), 2);
    const QString text = log();
    EXPECT_EQ(text.count(ReconnectingConnection::lostLine(QString())), 1) << text.toStdString();
    EXPECT_EQ(text.count(ReconnectingConnection::backLine()), 1);
    ASSERT_TRUE(waitUntil([&] { return manager->Status() == 1; }));
}

// The processor with a stored rule and a keyword processor whose plug-in
// replies, on a server of the test's own that is stopped and started again.
class ProcessorRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<OwnDbServer>([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        if (!server->start())
            QOVA_MISSING_PART("no MariaDB server of the test's own: " << server->errorString().toStdString());
        const char *names[] = {"QOVA_DB_HOST", "QOVA_DB_PORT", "QOVA_DB_USER", "QOVA_DB_PASSWORD"};
        QHash<QByteArray, QByteArray> saved;
        for (const char *n : names) {
            saved.insert(n, qgetenv(n));
            qputenv(n, server->setting(QString::fromLatin1(n)).toUtf8());
        }
        db = std::make_unique<TestDatabase>();
        for (const char *n : names)
            qputenv(n, saved.value(n));
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        env = std::make_unique<AgentTestEnvironment>(10);
        ASSERT_TRUE(env->setServerDatabase(db->connectionString()));
        bed = std::make_unique<ProcessorTestBed>(*db);
        bed->addUser(QStringLiteral("SYSTEM"));
    }

    void TearDown() override
    {
        if (manager)
            manager->StopManager();
        manager.reset();
        db.reset(); // dropped while its server runs
        server.reset();
    }

    // The test's own connection, after the server came back.
    void reopenAdmin()
    {
        QSqlDatabase admin = db->database();
        admin.close();
        ASSERT_TRUE(admin.open());
        QSqlQuery use(admin);
        ASSERT_TRUE(use.exec(QStringLiteral("USE `%1`").arg(db->name()))); // a test database's name, no input
    }

    QString log() const { return AgentTestEnvironment::readLog(env->home() + QStringLiteral("/QOVAMessageProcessor.log")); }

    std::unique_ptr<OwnDbServer> server;
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<AgentTestEnvironment> env;
    std::unique_ptr<ProcessorTestBed> bed;
    std::unique_ptr<CManager> manager;
};

TEST_F(ProcessorRestart, RuleAndKeywordWorkAgainAfterTheServerRestarts)
{
    ASSERT_TRUE(env->installPlugin(AgentTestEnvironment::testAgentFile()));
    const int in = bed->addAccount("in");
    const int out = bed->addAccount("out", "SRC", 1, 1);
    const int replies = bed->addKeywordProcessor("Replies", {"OK"}, {in}, out);
    bed->addRule("rule", 1, replying("Rule reply", out));
    const int before = bed->addReceived(in, "555", "ok before");
    manager = std::make_unique<CManager>();
    ASSERT_EQ(manager->StartManager(QStringLiteral("1"), callerIdentity(), QStringLiteral("MYSQL"),
                                    db->connectionString(), env->home() + QStringLiteral("/QOVAMessageProcessor.log")),
              1);
    ASSERT_TRUE(waitUntil([&] { return bed->codes(before) == std::make_pair(2, 2); }));

    ASSERT_TRUE(server->stop()) << server->errorString().toStdString();
    // While the database is away the processor says so.
    ASSERT_TRUE(waitUntil([&] { return manager->Status() == -1; }, 30000));
    ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    reopenAdmin();

    const int rule = bed->addReceived(in, "555", "hello after");
    const int keyword = bed->addReceived(in, "555", "ok after");
    ASSERT_TRUE(waitUntil([&] { return bed->codes(keyword) == std::make_pair(2, 2); }, 30000))
        << bed->codes(keyword).first << "," << bed->codes(keyword).second << "\n" << log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return bed->codes(rule) == std::make_pair(2, 3); }));
    EXPECT_EQ(manager->Status(), 1);
    // Each reply once: the rule's for every row, the plug-in's for each keyword.
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_TEXT = 'Rule reply'"), 3);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ? AND MESSAGE_TEXT LIKE '%ok after'",
                         {replies}),
              1);
    EXPECT_EQ(bed->count("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE AGENT_ID = ? AND MESSAGE_TEXT LIKE '%ok before'",
                         {replies}),
              1);
    EXPECT_GE(log().count(ReconnectingConnection::backLine()), 1);
}

} // namespace
