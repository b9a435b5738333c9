// Manager, worker and TestAgent on the live database, driven as the processor
// drives them: the row at AGENTSTAT 1, then Accept.
#include "agents/recvmanager/Manager.h"
#include "agents/recvmanager/RecentlyFinished.h"
#include "agents/recvworker/WorkerHost.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "platform/db/ReconnectingConnection.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>

#include <future>
#include <optional>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

template <class F>
bool waitUntil(F condition, int boundMs = 15000)
{
    QDeadlineTimer bound(boundMs);
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return true;
}

struct Reply {
    QString text;
    int agentId;
    int accountId;
    QString sender;
    int ton;
    int npi;
};

class ManagerTest : public ::testing::Test
{
protected:
    void prepare(TestDatabase &db)
    {
        this->db = &db;
        ASSERT_TRUE(env.isValid());
        ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::testAgentFile()));
        ASSERT_TRUE(env.setServerDatabase(db.connectionString()));
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('SYSTEM')"));
        db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI) "
                               "VALUES ('Out', '5555', 1, 1)"));
        for (const char *name : {"AgentA", "AgentB"}) {
            db.exec(QStringLiteral("INSERT INTO SMS_SERVICE (NAME, `TYPE`, PROGID, OUT_ACCOUNT_ID) "
                                   "VALUES (?, 'I', 'TestAgent.CAgent', 1)"),
                    {QString::fromLatin1(name)});
        }
    }

    static qint32 initManager(Apartment &manager, const QString &log, qint32 verbose,
                              const QString &progId = QStringLiteral("TestAgent.CAgent"))
    {
        return manager.call<Manager>([&](Manager &m) {
            m.setLogFile(log);
            m.setVerboseMode(verbose);
            return m.Init(progId);
        });
    }

    std::shared_ptr<Apartment> startManager(const QString &name, qint32 *result,
                                            const QString &progId = QStringLiteral("TestAgent.CAgent"))
    {
        auto manager = Manager::create();
        *result = initManager(*manager, logPath(name), 1, progId);
        return manager;
    }

    // A manager whose Init returned 1; null, with a failure, otherwise.
    std::shared_ptr<Apartment> readyManager(const QString &name)
    {
        qint32 result = 0;
        auto manager = startManager(name, &result);
        if (result == 1)
            return manager;
        ADD_FAILURE() << "Init of " << name.toStdString() << " returned " << result;
        Manager::host()->releaseApartment(manager);
        return nullptr;
    }

    // Accept as the processor calls it, for a message from 4477001.
    static qint32 offer(Apartment &manager, const QString &id, const QString &text, int service = 1)
    {
        return manager.call<Manager>([&](Manager &m) {
            return m.Accept(id, QStringLiteral("4477001"), text, QString::number(service));
        });
    }

    // A received row from 4477001.
    int addRow(const QString &text, int agentStat) const
    {
        QSqlQuery insert = db->exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL_IN (MESSAGE_FROM, MESSAGE_TEXT, "
                                                   "MSG_ALLRECVD, AGENTSTAT) VALUES ('4477001', ?, 1, ?)"),
                                    {text, agentStat});
        return insert.lastInsertId().toInt();
    }

    // The processor's part: the row, AGENTSTAT 1, then Accept.
    int accept(Apartment &manager, const QString &text, int service = 1, qint32 *result = nullptr)
    {
        const int id = addRow(text, 1);
        const qint32 accepted = offer(manager, QString::number(id), text, service);
        if (result)
            *result = accepted;
        return id;
    }

    int agentStat(int id) const
    {
        return db->scalar(QStringLiteral("SELECT AGENTSTAT FROM SMS_MESSAGE_POOL_IN WHERE ID = ?"), {id}).toInt();
    }

    // The message's row has left AGENTSTAT 1.
    bool settled(int id, int boundMs = 15000) const
    {
        return waitUntil([&] { return agentStat(id) != 1; }, boundMs);
    }

    // The plug-in sits in ProcMain for a "WAIT" message.
    bool waitingInProcMain(const QString &name) const
    {
        return waitUntil([&] { return logOf(name).contains(QStringLiteral("Calling ProcMain() for message WAIT")); });
    }

    QList<Reply> replies() const
    {
        QList<Reply> list;
        QSqlQuery q = db->exec(QStringLiteral("SELECT MESSAGE_TEXT, AGENT_ID, ACCOUNT_ID, SENDER_ADDRESS, ADDR_TON, "
                                              "ADDR_NPI FROM SMS_MESSAGE_POOL ORDER BY ID"));
        while (q.next())
            list.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(),
                         q.value(4).toInt(), q.value(5).toInt()});
        return list;
    }

    // The processor's part for a row refused before: marked and offered at
    // every pass until the manager takes it, then its outcome.
    int takenAtLast(Apartment &manager, int id, const QString &text)
    {
        db->exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = 1 WHERE ID = ?"), {id});
        if (!waitUntil([&] { return offer(manager, QString::number(id), text) == 1; }) || !settled(id))
            return 1;
        return agentStat(id);
    }

    // The plug-in ends its worker's thread; the worker is gone once its last
    // line is in the log.
    void quitWorker(Apartment &manager, const QString &name)
    {
        const int quit = accept(manager, QStringLiteral("QUIT"));
        ASSERT_TRUE(settled(quit));
        ASSERT_EQ(agentStat(quit), 2);
        ASSERT_TRUE(waitUntil([&] { return logOf(name).contains(QStringLiteral("Worker thread shut down.")); }));
    }

    // Runs call on another thread: its result once it returned, or nullopt
    // when it did not within a generous bound; the latch that holds the
    // plug-in is opened then, so that it can end.
    template <class F>
    std::optional<std::invoke_result_t<F>> returnsWhileHeld(F call, const QString &latch)
    {
        auto future = std::async(std::launch::async, call);
        if (future.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
            return future.get();
        env.releaseLatch(latch);
        return std::nullopt;
    }

    // The reply texts in order, readable in a failure.
    std::string replyTexts() const
    {
        QStringList texts;
        for (const Reply &reply : replies())
            texts << reply.text;
        return texts.join(QStringLiteral("; ")).toStdString();
    }

    QString logPath(const QString &name) const { return env.home() + QLatin1Char('/') + name + QStringLiteral(".log"); }
    QString logOf(const QString &name) const { return AgentTestEnvironment::readLog(logPath(name)); }

    AgentTestEnvironment env;
    TestDatabase *db = nullptr;
};

TEST_F(ManagerTest, MessagesFlowInOrderOneAtATime)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);

    struct Case {
        const char *text;
        int status;
    };
    const Case cases[] = {{"OK first", 2}, {"ZERO", -1}, {"TEXT1", 2}, {"THROW", -1},
                          {"OK second", 2}, {"RET ABC", -1}, {"OK third", 2}};
    QList<int> ids;
    for (const Case &c : cases) {
        qint32 accepted = 0;
        ids.append(accept(*manager, QString::fromLatin1(c.text), 1, &accepted));
        EXPECT_EQ(accepted, 1);
    }
    ASSERT_TRUE(settled(ids.last()));
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(agentStat(ids[i]), cases[i].status) << cases[i].text;

    const QList<Reply> rows = replies();
    ASSERT_EQ(rows.size(), 3);
    const QStringList expected{QStringLiteral("1|OK first"), QStringLiteral("1|OK second"), QStringLiteral("1|OK third")};
    for (int i = 0; i < rows.size(); ++i) {
        // One ProcMain at a time, in Accept order, posted as the keyword processor.
        EXPECT_EQ(rows[i].text, expected[i]);
        EXPECT_EQ(rows[i].agentId, 1);
        EXPECT_EQ(rows[i].accountId, 1);
        EXPECT_EQ(rows[i].sender, QStringLiteral("5555"));
        EXPECT_EQ(rows[i].ton, 1);
        EXPECT_EQ(rows[i].npi, 1);
    }
    EXPECT_TRUE(logOf(QStringLiteral("AgentA")).contains(QStringLiteral("QOVAPostman: Data loaded successfully.")));
    Manager::host()->releaseApartment(manager);
}

TEST_F(ManagerTest, TextsReachThePluginUnchanged)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    const QStringList texts{QStringLiteral("OK ends;"), QStringLiteral("OK ends;;"),
                            QStringLiteral("OK a</MESSAGE>b"), QStringLiteral("OK <SOURCE>9</SOURCE>"),
                            QStringLiteral("OK <ID>1</ID><FROM>x</FROM>")};
    int last = 0;
    for (const QString &text : texts)
        last = accept(*manager, text);
    ASSERT_TRUE(settled(last));
    const QList<Reply> rows = replies();
    ASSERT_EQ(rows.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(rows[i].text, QStringLiteral("1|") + texts[i]);
        EXPECT_EQ(rows[i].agentId, 1); // the source came through unchanged
    }
    Manager::host()->releaseApartment(manager);
}

TEST_F(ManagerTest, InitFailuresAndAcceptBeforeInit)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = Manager::create();
    // Accept before Init queues nothing.
    EXPECT_EQ(manager->call<Manager>([](Manager &m) {
        return m.Accept(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("OK"), QStringLiteral("1"));
    }),
              0);
    qint32 init = 1;
    auto unregistered = startManager(QStringLiteral("Missing"), &init, QStringLiteral("Nobody.CAgent"));
    EXPECT_EQ(init, 0);
    EXPECT_TRUE(logOf(QStringLiteral("Missing"))
                    .contains(QStringLiteral("Worker thread could not created. Manager thread initialisation failed "
                                             "for ProgID : Nobody.CAgent")));
    // A second Init after a successful one creates nothing.
    auto ready = startManager(QStringLiteral("AgentA"), &init);
    ASSERT_EQ(init, 1);
    EXPECT_EQ(ready->call<Manager>([](Manager &m) { return m.Init(QStringLiteral("TestAgent.CAgent")); }), 1);
    EXPECT_TRUE(logOf(QStringLiteral("AgentA")).contains(QStringLiteral("Init already done for manager thread.")));
    // No connection string: 0.
    ASSERT_TRUE(env.setServerDatabase(QString()));
    auto noDb = startManager(QStringLiteral("NoDb"), &init);
    EXPECT_EQ(init, 0);
    EXPECT_TRUE(logOf(QStringLiteral("NoDb")).contains(QStringLiteral("Database settings not found.")));
    for (auto &m : {manager, unregistered, ready, noDb})
        Manager::host()->releaseApartment(m);
}

TEST_F(ManagerTest, FailedInitReturnsZeroAndALaterInitStartsOver)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::wrongIdFile(), QString(), {QStringLiteral("WrongId.CAgent")}));
    const QString unreachable = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=none;"
                                               "UID=nobody;PWD=Unreachable-Secret;PORT=1;OPTION=3");
    struct Case {
        const char *name;
        const char *progId;
        bool unreachableDatabase;
        int processUnits; // KeywordProcessTimeout, in period units
        qint32 verbose;
        const char *lines; // "|"-separated texts of the log; empty: the log stays empty
    };
    const Case cases[] = {
        {"wrongId", "WrongId.CAgent", false, 300, 1,
         "has the interface id \"OTHER.AgentPlugin\""
         "|Worker thread could not created. Manager thread initialisation failed for ProgID : WrongId.CAgent"},
        {"notAgent", "TestAgent.NotAgent", false, 300, 0,
         "is not a keyword processor plug-in"
         "|Error occured while initializing worker thread. ProgID : TestAgent.NotAgent"},
        {"initThrows", "TestAgent.InitThrows", false, 300, 1,
         "Wrong implementation of 'INIT' method in Custom DLL (TestAgent.InitThrows)"
         "|Worker thread could not created. Manager thread initialisation failed for ProgID : TestAgent.InitThrows"},
        {"initHangs", "TestAgent.InitWaits", false, 20, 1,
         "did not return within"
         "|QOVARecvThreadMGR: Error occured while initialising manager thread for ProgID : TestAgent.InitWaits"},
        {"noConnection", "TestAgent.CAgent", true, 300, 1,
         "QOVARecvThreadMGR: Could not connect to Database. Manager thread initialisation failed. ProgID : "
         "TestAgent.CAgent"},
        {"noConnectionQuiet", "TestAgent.CAgent", true, 300, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        ASSERT_TRUE(env.setServerDatabase(c.unreachableDatabase ? unreachable : db.connectionString()));
        ASSERT_TRUE(env.setTimeouts(c.processUnits, 20));
        auto manager = Manager::create();
        EXPECT_EQ(initManager(*manager, logPath(name), c.verbose, QString::fromLatin1(c.progId)), 0);
        const QString text = logOf(name);
        if (*c.lines == '\0') {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
        for (const QString &line : QString::fromLatin1(c.lines).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Unreachable-Secret")));
        // The manager is back where it was created: nothing is taken.
        EXPECT_FALSE(manager->call<Manager>([](Manager &m) { return m.isReady(); }));
        EXPECT_EQ(offer(*manager, QStringLiteral("1"), QStringLiteral("OK")), 0);

        // Once the cause is gone, Init on the same manager starts over.
        ASSERT_TRUE(env.setServerDatabase(db.connectionString()));
        ASSERT_TRUE(env.setTimeouts(300, 20));
        ASSERT_EQ(manager->call<Manager>([](Manager &m) { return m.Init(QStringLiteral("TestAgent.CAgent")); }), 1);
        const int id = accept(*manager, QStringLiteral("OK after ") + name);
        ASSERT_TRUE(settled(id));
        EXPECT_EQ(agentStat(id), 2);
        EXPECT_EQ(replies().last().text, QStringLiteral("1|OK after ") + name);
        Manager::host()->releaseApartment(manager);
    }
    // The worker left inside the hanging Init ends once it returns.
    env.releaseLatch(QStringLiteral("init"));
    EXPECT_EQ(WorkerHost::end(5000), 0);
}

TEST_F(ManagerTest, HangingPluginStopsNothing)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    // The process time-out also bounds each plug-in's Init and every ProcMain
    // here, the fresh worker's too: it leaves them room on a loaded machine.
    ASSERT_TRUE(env.setTimeouts(500, 20));
    auto a = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(a);
    auto b = readyManager(QStringLiteral("AgentB"));
    ASSERT_TRUE(b);

    const int blocked = accept(*a, QStringLiteral("WAIT hang1"));
    ASSERT_TRUE(waitingInProcMain(QStringLiteral("AgentA")));
    // Accept returns while the plug-in hangs, on this manager and another one.
    const auto probe = returnsWhileHeld([&] { return offer(*b, QStringLiteral("0"), QStringLiteral("OK probe"), 2); },
                                        QStringLiteral("hang1"));
    EXPECT_EQ(probe, std::optional<qint32>(1));
    const int next = accept(*a, QStringLiteral("OK after"));
    const int other = accept(*b, QStringLiteral("OK other"), 2);

    // The other keyword processor answers while the first is blocked.
    ASSERT_TRUE(waitUntil([&] { return agentStat(other) == 2; }));
    EXPECT_EQ(agentStat(blocked), 1);
    // After the process time-out: -1, and the next message through a fresh worker.
    ASSERT_TRUE(settled(next, 60000));
    EXPECT_EQ(agentStat(blocked), -1);
    EXPECT_EQ(agentStat(next), 2);
    EXPECT_TRUE(logOf(QStringLiteral("AgentA"))
                    .contains(QStringLiteral("No completion notification received for MessageID: ")
                              + QString::number(blocked)));

    const int rowsBefore = int(replies().size());
    env.releaseLatch(QStringLiteral("hang1"));
    EXPECT_EQ(WorkerHost::end(5000), 0);
    EXPECT_EQ(agentStat(blocked), -1);
    EXPECT_EQ(int(replies().size()), rowsBefore);
    Manager::host()->releaseApartment(a);
    Manager::host()->releaseApartment(b);
}

TEST_F(ManagerTest, WatcherKeepsRunningAfterAFailedUpdate)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    // The completion of an id no row has cannot be recorded.
    ASSERT_EQ(offer(*manager, QStringLiteral("x1"), QStringLiteral("OK unrecorded")), 1);
    const int next = accept(*manager, QStringLiteral("OK next"));
    ASSERT_TRUE(settled(next));
    EXPECT_EQ(agentStat(next), 2);
    EXPECT_TRUE(logOf(QStringLiteral("AgentA"))
                    .contains(QStringLiteral("QOVARecvThreadMGR: Error occured. Sub : objWorker_ProcessComplete(). "
                                             "ProgID : TestAgent.CAgent")));
    EXPECT_EQ(int(replies().size()), 2);
    Manager::host()->releaseApartment(manager);
}

TEST_F(ManagerTest, NoFreshWorkerIsTriedAgainAtTheNextMessage)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    ASSERT_TRUE(env.setTimeouts(30, 20)); // read at each message
    const int blocked = accept(*manager, QStringLiteral("WAIT lost"));
    ASSERT_TRUE(waitingInProcMain(QStringLiteral("AgentA")));
    const int queued = accept(*manager, QStringLiteral("OK queued"));
    // The replacement worker cannot load the plug-in: the start fails once.
    ASSERT_TRUE(env.registerEntry(QStringLiteral("TestAgent.CAgent"), env.home() + QStringLiteral("/elsewhere.so")));
    ASSERT_TRUE(settled(blocked));
    EXPECT_EQ(agentStat(blocked), -1);
    ASSERT_TRUE(settled(queued));
    EXPECT_EQ(agentStat(queued), 0); // offered again by the processor
    EXPECT_FALSE(manager->call<Manager>([](Manager &m) { return m.hasWorker(); }));
    const QString failedStart = QStringLiteral("Worker thread could not created. Manager thread initialisation failed "
                                               "for ProgID : TestAgent.CAgent");
    EXPECT_EQ(logOf(QStringLiteral("AgentA")).count(failedStart), 1);

    // While no worker can be made, a message is refused and stays waiting.
    qint32 accepted = 1;
    const int refused = accept(*manager, QStringLiteral("OK refused"), 1, &accepted);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(manager->call<Manager>([](Manager &m) { return m.queuedCount(); }), 0);

    // The plug-in can be loaded again: a later message makes a fresh worker.
    ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::testAgentFile()));
    EXPECT_EQ(takenAtLast(*manager, refused, QStringLiteral("OK refused")), 2);
    EXPECT_TRUE(manager->call<Manager>([](Manager &m) { return m.hasWorker(); }));
    const QList<Reply> sent = replies();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].text.endsWith(QStringLiteral("OK refused")));
    env.releaseLatch(QStringLiteral("lost"));
    Manager::host()->releaseApartment(manager);
    EXPECT_EQ(WorkerHost::end(5000), 0);
}

// The processor offers a message again when its mark of the hand-off was
// lost with the connection: the plug-in still sees it once.
TEST_F(ManagerTest, MessageOfferedTwiceReachesThePluginOnce)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    const int id = accept(*manager, QStringLiteral("OK twice"));
    qint32 again = 0;
    for (int i = 0; i < 2; ++i) {
        again = offer(*manager, QString::number(id), QStringLiteral("OK twice"));
        EXPECT_EQ(again, 1);
    }
    ASSERT_TRUE(settled(id));
    EXPECT_EQ(agentStat(id), 2);
    EXPECT_EQ(int(replies().size()), 1);
    Manager::host()->releaseApartment(manager);
}

// The manager's session goes before a completion is recorded: the write
// waits for the next tick, which opens the connection again.
TEST_F(ManagerTest, CompletionAfterAKilledSessionIsWrittenOnceTheConnectionIsBack)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    ASSERT_GT(db.killSessions(), 0);

    const int id = accept(*manager, QStringLiteral("ZERO after the kill"));
    ASSERT_TRUE(settled(id));
    EXPECT_EQ(agentStat(id), -1);
    EXPECT_EQ(manager->call<Manager>([](Manager &m) { return m.heldStatusCount(); }), 0);
    const QString log = logOf(QStringLiteral("AgentA"));
    EXPECT_EQ(log.count(ReconnectingConnection::lostLine(QString())), 1) << log.toStdString();
    EXPECT_EQ(log.count(ReconnectingConnection::backLine()), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("Error occured. Sub : objWorker_ProcessComplete()")));
    Manager::host()->releaseApartment(manager);
}

TEST_F(ManagerTest, HaultLeavesNoRowAtOne)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    ASSERT_TRUE(env.setTimeouts(3000, 20));
    struct Case {
        const char *name;
        bool releaseBeforeStop;
        int blockedStatus;
    };
    const Case cases[] = {{"released", true, 2}, {"stillRunning", false, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString token = QString::fromLatin1(c.name);
        auto manager = readyManager(token);
        ASSERT_TRUE(manager);
        const int blocked = accept(*manager, QStringLiteral("WAIT ") + token);
        ASSERT_TRUE(waitingInProcMain(token));
        const int q1 = accept(*manager, QStringLiteral("OK q1"));
        const int q2 = accept(*manager, QStringLiteral("OK q2"));
        manager->call<Manager>([](Manager &m) { m.Hault(); });
        EXPECT_EQ(agentStat(q1), 0);
        EXPECT_EQ(agentStat(q2), 0);
        EXPECT_EQ(agentStat(blocked), 1);
        // After Hault nothing more is taken.
        qint32 accepted = 1;
        const int late = accept(*manager, QStringLiteral("OK late"), 1, &accepted);
        EXPECT_EQ(accepted, 0);
        db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = 0 WHERE ID = ?"), {late});
        if (c.releaseBeforeStop) {
            env.releaseLatch(token);
            ASSERT_TRUE(settled(blocked));
        }
        Manager::host()->releaseApartment(manager);
        EXPECT_EQ(agentStat(blocked), c.blockedStatus);
        if (!c.releaseBeforeStop) {
            EXPECT_TRUE(logOf(token).contains(QStringLiteral("ProcMain() still running at shut down, message ")
                                              + QString::number(blocked)));
            env.releaseLatch(token);
        }
        EXPECT_EQ(int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE AGENTSTAT = 1")).toInt()), 0);
    }
    EXPECT_EQ(WorkerHost::end(5000), 0);
    EXPECT_TRUE(replies().isEmpty());
}

TEST_F(ManagerTest, HeldMessageNotStartedGoesBackOnHault)
{
    QOVA_TEST_DATABASE(db);
    // Long periods: the worker holds the message for 5 units of 200 ms.
    AgentTestEnvironment slow(200);
    ASSERT_TRUE(slow.installPlugin(AgentTestEnvironment::testAgentFile()));
    ASSERT_TRUE(slow.setServerDatabase(db.connectionString()));
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('SYSTEM')"));
    this->db = &db;
    auto manager = Manager::create();
    const QString log = slow.home() + QStringLiteral("/Held.log");
    ASSERT_EQ(initManager(*manager, log, 1), 1);
    const int held = accept(*manager, QStringLiteral("OK held"));
    ASSERT_TRUE(waitUntil([&] {
        return AgentTestEnvironment::readLog(log).contains(QStringLiteral("Message submission successful."));
    }));
    manager->call<Manager>([](Manager &m) { m.Hault(); });
    EXPECT_EQ(agentStat(held), 0);
    QThread::msleep(1200); // past the worker's period: the message stays taken back
    QCoreApplication::processEvents();
    EXPECT_EQ(agentStat(held), 0);
    EXPECT_FALSE(AgentTestEnvironment::readLog(log).contains(QStringLiteral("ProcMain() call")));
    Manager::host()->releaseApartment(manager);
    EXPECT_EQ(agentStat(held), 0);
    EXPECT_TRUE(replies().isEmpty());
}

class ReplacementTest : public ManagerTest
{
protected:
    static constexpr auto ProgId = "TestAgent.InitHolds";

    // A ready manager whose worker has gone and whose replacement's Init
    // waits for the latch; `waiting` is the message that found the worker gone.
    void loseWorkerWithInitHeld(const QString &name, const QString &latch, int processUnits)
    {
        qint32 init = 0;
        manager = startManager(name, &init, QString::fromLatin1(ProgId));
        ASSERT_EQ(init, 1);
        ASSERT_TRUE(env.setTimeouts(processUnits, 20));
        ASSERT_NO_FATAL_FAILURE(quitWorker(*manager, name));
        ASSERT_TRUE(env.holdInit(latch));
        waiting = accept(*manager, QStringLiteral("OK waiting"));
        ASSERT_TRUE(waitUntil([&] { return initsStarted(name) == 2; }));
        abandonedBefore = WorkerHost::abandonedCount();
    }

    int initsStarted(const QString &name) const
    {
        return int(logOf(name).count(QStringLiteral("Loading custom DLL (%1) on worker thread").arg(QString::fromLatin1(ProgId))));
    }

    template <class R>
    R ask(R (Manager::*member)() const)
    {
        return manager->call<Manager>([member](Manager &m) { return (m.*member)(); });
    }

    // Offers a new row, as the processor does, from another thread.
    std::optional<qint32> offerWhileHeld(const QString &text, const QString &latch)
    {
        const int id = addRow(text, 0);
        return returnsWhileHeld([&] { return offer(*manager, QString::number(id), text); }, latch);
    }

    std::shared_ptr<Apartment> manager;
    int waiting = 0;
    int abandonedBefore = 0;
};

TEST_F(ReplacementTest, ManagerAnswersWhileTheReplacementsInitIsHeld)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    // The process time-out is far beyond the test: Init is held only by the latch.
    ASSERT_NO_FATAL_FAILURE(loseWorkerWithInitHeld(QStringLiteral("Held"), QStringLiteral("held"), 100000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(offerWhileHeld(QStringLiteral("OK refused %1").arg(i), QStringLiteral("held")), std::optional<qint32>(0)) << i;
    EXPECT_TRUE(ask(&Manager::isReplacing)); // the offers returned before the latch opened
    // The message that found the worker gone waits for the replacement.
    EXPECT_EQ(ask(&Manager::queuedCount), 1);
    EXPECT_LE(WorkerHost::abandonedCount() - abandonedBefore, 1);

    env.releaseLatch(QStringLiteral("held"));
    ASSERT_TRUE(settled(waiting));
    EXPECT_EQ(agentStat(waiting), 2);
    EXPECT_TRUE(ask(&Manager::hasWorker));
    const int later = accept(*manager, QStringLiteral("OK later"));
    ASSERT_TRUE(settled(later));
    EXPECT_EQ(agentStat(later), 2);
    EXPECT_EQ(replyTexts(), "1|OK waiting; 1|OK later");
    EXPECT_EQ(logOf(QStringLiteral("Held")).count(QStringLiteral("Worker thread initialisation complete for ProgID")), 2);
    Manager::host()->releaseApartment(manager);
    EXPECT_EQ(WorkerHost::end(5000), 0);
}

TEST_F(ReplacementTest, HaultWhileTheReplacementsInitIsHeld)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    ASSERT_NO_FATAL_FAILURE(loseWorkerWithInitHeld(QStringLiteral("Halted"), QStringLiteral("halted"), 100000));
    const auto halted = returnsWhileHeld([&] { return manager->tryCall<Manager>([](Manager &m) { m.Hault(); }).ok; },
                                         QStringLiteral("halted"));
    EXPECT_EQ(halted, std::optional<bool>(true));
    EXPECT_EQ(agentStat(waiting), 0); // back, to be offered again
    env.releaseLatch(QStringLiteral("halted"));
    Manager::host()->releaseApartment(manager);
    EXPECT_EQ(WorkerHost::end(5000), 0);
    EXPECT_EQ(agentStat(waiting), 0);
    EXPECT_TRUE(replies().isEmpty());
}

TEST_F(ReplacementTest, TimedOutInitLeavesOneThreadAsideAcrossBackOffs)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    ASSERT_NO_FATAL_FAILURE(loseWorkerWithInitHeld(QStringLiteral("Stuck"), QStringLiteral("stuck"), 30));
    // After the process time-out the queue goes back, to be offered again.
    ASSERT_TRUE(waitUntil([&] { return agentStat(waiting) == 0; }));
    EXPECT_FALSE(ask(&Manager::isReplacing));
    // Each watcher tick past the back-off finds the timed-out Init still
    // running and starts nothing.
    EXPECT_EQ(offerWhileHeld(QStringLiteral("OK refused"), QStringLiteral("stuck")), std::optional<qint32>(0));
    EXPECT_TRUE(waitUntil([&] { return ask(&Manager::heldBackTries) >= 3; }));
    EXPECT_EQ(offerWhileHeld(QStringLiteral("OK refused again"), QStringLiteral("stuck")), std::optional<qint32>(0));
    EXPECT_LE(WorkerHost::abandonedCount() - abandonedBefore, 1);
    EXPECT_EQ(initsStarted(QStringLiteral("Stuck")), 2);
    const QString log = logOf(QStringLiteral("Stuck"));
    EXPECT_EQ(log.count(QStringLiteral("did not return within")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Worker thread could not created.")), 1);

    // Once that Init has returned, the next try makes a worker.
    env.releaseLatch(QStringLiteral("stuck"));
    EXPECT_EQ(takenAtLast(*manager, waiting, QStringLiteral("OK waiting")), 2);
    EXPECT_EQ(replyTexts(), "1|OK waiting");
    Manager::host()->releaseApartment(manager);
    EXPECT_EQ(WorkerHost::end(5000), 0);
}

TEST_F(ManagerTest, HandOverToAWorkerThatHasGoneReplacesIt)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("Gone"));
    ASSERT_TRUE(manager);
    ASSERT_NO_FATAL_FAILURE(quitWorker(*manager, QStringLiteral("Gone")));
    // The first finds the worker gone and waits for its replacement.
    for (const char *text : {"OK first", "OK second"}) {
        const int id = accept(*manager, QString::fromLatin1(text));
        ASSERT_TRUE(settled(id)) << text;
        EXPECT_EQ(agentStat(id), 2) << text;
    }
    EXPECT_EQ(replyTexts(), "1|OK first; 1|OK second");
    Manager::host()->releaseApartment(manager);
}

// The processor's mark of the hand-off was lost and the next pass polled the
// row before the completion was written: it offers a finished message again.
// Finished while the manager's connection is out, a message waits for its
// final status to be written; offered again meanwhile, it is known and no
// second write is held, however long the outage lasts.
TEST_F(ManagerTest, MessageOfferedAgainWhileItsStatusWaitsForTheConnection)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    const auto held = [&] { return manager->call<Manager>([](Manager &m) { return m.heldStatusCount(); }); };
    const QString account = QStringLiteral("'%1'@'%'").arg(db.user());
    db.exec(QStringLiteral("ALTER USER %1 ACCOUNT LOCK").arg(account));
    ASSERT_GT(db.killSessions(), 0);

    const int id = accept(*manager, QStringLiteral("ZERO"));
    ASSERT_TRUE(waitUntil([&] { return held() == 1; }));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(offer(*manager, QString::number(id), QStringLiteral("ZERO")), 1) << i;
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(manager->call<Manager>([](Manager &m) { return m.queuedCount(); }), 0);

    db.exec(QStringLiteral("ALTER USER %1 ACCOUNT UNLOCK").arg(account));
    ASSERT_TRUE(settled(id));
    EXPECT_EQ(agentStat(id), -1);
    EXPECT_TRUE(waitUntil([&] { return held() == 0; }));
    Manager::host()->releaseApartment(manager);
}

TEST_F(ManagerTest, MessageOfferedAgainAfterItsCompletionReachesThePluginOnce)
{
    QOVA_TEST_DATABASE(db);
    prepare(db);
    auto manager = readyManager(QStringLiteral("AgentA"));
    ASSERT_TRUE(manager);
    struct Case {
        const char *text;
        int status;
    };
    const Case cases[] = {{"OK once", 2}, {"ZERO", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const int id = accept(*manager, text);
        ASSERT_TRUE(settled(id));
        ASSERT_EQ(agentStat(id), c.status);
        // The row as that pass saw it: its final status is written again.
        db.exec(QStringLiteral("UPDATE SMS_MESSAGE_POOL_IN SET AGENTSTAT = 0 WHERE ID = ?"), {id});
        EXPECT_EQ(offer(*manager, QString::number(id), text), 1);
        EXPECT_EQ(agentStat(id), c.status);
    }
    EXPECT_EQ(manager->call<Manager>([](Manager &m) { return m.queuedCount(); }), 0);
    // Anything queued again would reach the plug-in before this one.
    const int marker = accept(*manager, QStringLiteral("OK marker"));
    ASSERT_TRUE(settled(marker));
    EXPECT_EQ(replyTexts(), "1|OK once; 1|OK marker");
    Manager::host()->releaseApartment(manager);
}

TEST(RecentlyFinishedTest, ForgetsTheOldestBeyondItsCountAndAfterItsAge)
{
    RecentlyFinished recent(3, std::chrono::minutes(10));
    for (int id = 1; id <= 4; ++id)
        recent.add(QString::number(id), id == 2 ? -1 : 2);
    EXPECT_EQ(recent.size(), 3);
    EXPECT_EQ(recent.statusOf(QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(recent.statusOf(QStringLiteral("2")), std::optional<qint32>(-1));
    // Written again: one entry, the newest.
    recent.add(QStringLiteral("2"), -1);
    recent.add(QStringLiteral("5"), 2);
    EXPECT_EQ(recent.size(), 3);
    EXPECT_EQ(recent.statusOf(QStringLiteral("2")), std::optional<qint32>(-1));
    EXPECT_EQ(recent.statusOf(QStringLiteral("3")), std::nullopt);

    RecentlyFinished ageless(3, std::chrono::milliseconds(0));
    ageless.add(QStringLiteral("1"), 2);
    EXPECT_EQ(ageless.statusOf(QStringLiteral("1")), std::nullopt);
}

} // namespace
