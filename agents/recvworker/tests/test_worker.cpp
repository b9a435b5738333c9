// The worker with the TestAgent plug-in, without a database: loading checks,
// plug-in results, Init variants and its log lines.
#include "agents/recvworker/Worker.h"
#include "agents/recvworker/WorkerHost.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Pumps the test thread's events until the condition holds or 10 s passed.
template <class F>
bool waitUntil(F condition)
{
    QDeadlineTimer bound(10000);
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

struct Completion {
    bool received = false;
    QString id;
    bool success = false;
};

class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.isValid());
        ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::testAgentFile()));
        logFile = env.home() + QStringLiteral("/Agent.log");
    }

    std::shared_ptr<Apartment> startWorker(const QString &progId, qint32 *result, qint32 verbose = 1,
                                           const QString &log = QStringLiteral("default"))
    {
        auto worker = WorkerHost::createWorker();
        const QString file = log == QLatin1String("default") ? logFile : log;
        *result = worker->call<Worker>([&](Worker &w) {
            w.setLogFile(file);
            w.setVerboseMode(verbose);
            return w.Init(progId);
        });
        QObject::connect(qobject_cast<Worker *>(worker->object()), &Worker::ProcessComplete, &receiver,
                         [this](const QString &id, bool success) { completion = {true, id, success}; });
        return worker;
    }

    AgentTestEnvironment env;
    QString logFile;
    QObject receiver;
    Completion completion;
};

TEST_F(WorkerTest, PluginResultsBecomeSuccessOrFailure)
{
    struct Case {
        const char *text;
        bool success;
        bool errorBlock;
    };
    const Case cases[] = {
        {"RET INT1", true, false},  {"TEXT1", true, false},     {"RET SPACE1", true, false},
        {"ZERO", false, false},     {"RET INT2", false, false}, {"RET EMPTY", false, false},
        {"RET NONE", false, false}, {"RET ABC", false, true},   {"THROW", false, true},
    };
    qint32 init = 0;
    auto worker = startWorker(QStringLiteral("TestAgent.NoInit"), &init);
    ASSERT_EQ(init, 1);
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);

        const int blocksBefore = AgentTestEnvironment::readLog(logFile).count(QStringLiteral("Error Description"));
        completion = {};
        const QString messageId = QString::number(++id);
        ASSERT_EQ(worker->call<Worker>([&](Worker &w) {
            return w.Process(messageId, QStringLiteral("5551234"), QString::fromLatin1(c.text), QStringLiteral("7"));
        }),
                  1);
        ASSERT_TRUE(waitUntil([&] { return completion.received; }));
        EXPECT_EQ(completion.id, messageId);
        EXPECT_EQ(completion.success, c.success);
        const int blocks = AgentTestEnvironment::readLog(logFile).count(QStringLiteral("Error Description")) - blocksBefore;
        EXPECT_EQ(blocks, c.errorBlock ? 1 : 0);
    }
    EXPECT_TRUE(WorkerHost::release(worker, 5000));
}

TEST_F(WorkerTest, VerboseModeDecidesTheProgressLines)
{
    for (const qint32 verbose : {0, 1}) {
        SCOPED_TRACE(verbose);
        const QString log = env.home() + QStringLiteral("/Verbose%1.log").arg(verbose);
        qint32 init = 0;
        auto worker = startWorker(QStringLiteral("TestAgent.NoInit"), &init, verbose, log);
        ASSERT_EQ(init, 1);
        const int linesAfterInit = AgentTestEnvironment::readLog(log).count(QStringLiteral("\r\n"));
        completion = {};
        worker->call<Worker>([](Worker &w) {
            return w.Process(QStringLiteral("1"), QStringLiteral("555"), QStringLiteral("RET INT1"), QStringLiteral("3"));
        });
        ASSERT_TRUE(waitUntil([&] { return completion.received; }));
        ASSERT_TRUE(waitUntil([&] {
            return verbose == 0
                || AgentTestEnvironment::readLog(log).contains(QStringLiteral("AGFManager notification complete"));
        }));
        const QString text = AgentTestEnvironment::readLog(log);
        const int lines = text.count(QStringLiteral("\r\n")) - linesAfterInit;
        EXPECT_EQ(lines, verbose == 1 ? 6 : 0) << text.toStdString();
        if (verbose == 1) {
            EXPECT_TRUE(text.contains(QStringLiteral("QOVARecvThreadWKR: ProcMain() call successful.  ProgID : "
                                                     "TestAgent.NoInit")));
            EXPECT_TRUE(text.contains(QStringLiteral("QOVARecvThreadWKR: Received process request for message RET "
                                                     "INT1,555,3")));
        }
        WorkerHost::release(worker, 5000);
    }
}

TEST_F(WorkerTest, ProcessWhileHeldReplacesTheMessage)
{
    qint32 init = 0;
    auto worker = startWorker(QStringLiteral("TestAgent.NoInit"), &init);
    ASSERT_EQ(init, 1);
    int completions = 0;
    QObject::connect(qobject_cast<Worker *>(worker->object()), &Worker::ProcessComplete, &receiver,
                     [&](const QString &, bool) { ++completions; });
    // Both calls land within one period: the second replaces the first.
    worker->call<Worker>([](Worker &w) {
        w.Process(QStringLiteral("1"), QStringLiteral("555"), QStringLiteral("RET INT1"), QStringLiteral("3"));
        return w.Process(QStringLiteral("2"), QStringLiteral("556"), QStringLiteral("RET INT2"), QStringLiteral("4"));
    });
    ASSERT_TRUE(waitUntil([&] { return completion.received; }));
    EXPECT_EQ(completion.id, QStringLiteral("2"));
    EXPECT_FALSE(completion.success);
    // Several periods later the first message still never reached ProcMain.
    const QString marker = QStringLiteral("later");
    worker->call<Worker>([&](Worker &w) {
        return w.Process(marker, QStringLiteral("557"), QStringLiteral("RET INT1"), QStringLiteral("5"));
    });
    ASSERT_TRUE(waitUntil([&] { return completion.id == marker; }));
    EXPECT_EQ(completions, 2);
    const QString text = AgentTestEnvironment::readLog(logFile);
    EXPECT_EQ(text.count(QStringLiteral("Calling ProcMain() for message")), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Calling ProcMain() for message RET INT1,555,3")));
    EXPECT_TRUE(WorkerHost::release(worker, 5000));
}

TEST_F(WorkerTest, InitVariants)
{
    // A component without Init loads with its line.
    qint32 init = 0;
    auto worker = startWorker(QStringLiteral("TestAgent.NoInit"), &init);
    EXPECT_EQ(init, 1);
    EXPECT_TRUE(AgentTestEnvironment::readLog(logFile).contains(
        QStringLiteral("'INIT' method not implemented in Custom DLL (TestAgent.NoInit).")));
    // A second Init creates nothing and names the ProgID given last.
    EXPECT_EQ(worker->call<Worker>([](Worker &w) { return w.Init(QStringLiteral("Other.Id")); }), 1);
    EXPECT_TRUE(AgentTestEnvironment::readLog(logFile).contains(
        QStringLiteral("Init already done for worker thread. ProgID : Other.Id")));
    WorkerHost::release(worker, 5000);

    // An Init that throws: two error blocks and 0.
    const QString throwsLog = env.home() + QStringLiteral("/Throws.log");
    worker = startWorker(QStringLiteral("TestAgent.InitThrows"), &init, 0, throwsLog);
    EXPECT_EQ(init, 0);
    const QString text = AgentTestEnvironment::readLog(throwsLog);
    EXPECT_EQ(text.count(QStringLiteral("Error Description : TestAgent Init failed on purpose")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Wrong implementation of 'INIT' method in Custom DLL (TestAgent.InitThrows). "
                                             "Please refer documentation.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Error occured while initializing worker thread. ProgID : TestAgent.InitThrows")));
    // Process before a successful Init: nothing held.
    EXPECT_EQ(worker->call<Worker>([](Worker &w) {
        return w.Process(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("OK"), QStringLiteral("3"));
    }),
              0);
    WorkerHost::release(worker, 5000);

    // The default log name.
    worker = startWorker(QStringLiteral("TestAgent.NoInit"), &init, 1, QString());
    EXPECT_EQ(init, 1);
    EXPECT_EQ(worker->call<Worker>([](Worker &w) { return w.LogFile(); }),
              env.home() + QStringLiteral("/TestAgent_NoInit.log"));
    EXPECT_EQ(Worker::defaultLogFile(QStringLiteral("Demo.CDemo")), env.home() + QStringLiteral("/Demo_CDemo.log"));
    WorkerHost::release(worker, 5000);
}

TEST_F(WorkerTest, OnlyCheckedLibrariesAreLoaded)
{
    const QString outsideDir = env.home() + QStringLiteral("/outside");
    QDir().mkpath(outsideDir);
    const QString outsideFile = outsideDir + QStringLiteral("/libTestAgent.so");
    ASSERT_TRUE(QFile::copy(AgentTestEnvironment::testAgentFile(), outsideFile));
    ASSERT_TRUE(env.registerEntry(QStringLiteral("Outside.CAgent"), outsideFile));
    ASSERT_TRUE(QFile::link(outsideFile, env.pluginFolder() + QStringLiteral("/liblinked.so")));
    ASSERT_TRUE(env.registerEntry(QStringLiteral("Linked.CAgent"), QStringLiteral("liblinked.so")));
    ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::wrongIdFile(), QString(), {QStringLiteral("WrongId.CAgent")}));
    ASSERT_TRUE(env.installPlugin(AgentTestEnvironment::version2File(), QString(), {QStringLiteral("Version2.CAgent")}));
    ASSERT_TRUE(env.registerEntry(QStringLiteral("TestAgent.Missing"),
                                  QFileInfo(AgentTestEnvironment::testAgentFile()).fileName()));

    struct Case {
        const char *progId;
        const char *reason;
    };
    const Case cases[] = {
        {"Nobody.CAgent", "is not registered"},
        {"Outside.CAgent", "lies outside the plug-in folder"},
        {"Linked.CAgent", "is a link that leads outside the plug-in folder"},
        {"WrongId.CAgent", "has the interface id \"OTHER.AgentPlugin\""},
        {"Version2.CAgent", "has the plug-in API version 2"},
        {"TestAgent.Missing", "does not name the ProgID \"TestAgent.Missing\""},
        {"TestAgent.NotAgent", "is not a keyword processor plug-in"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.progId);
        const QString log = env.home() + QStringLiteral("/%1.log").arg(QString::fromLatin1(c.progId));
        qint32 init = -1;
        auto worker = startWorker(QString::fromLatin1(c.progId), &init, 0, log);
        EXPECT_EQ(init, 0);
        const QString text = AgentTestEnvironment::readLog(log);
        EXPECT_TRUE(text.contains(QStringLiteral("QOVARecvThreadWKR: Error occured while initializing worker thread. "
                                                 "ProgID : ")
                                  + QString::fromLatin1(c.progId)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        WorkerHost::release(worker, 5000);
    }
    EXPECT_FALSE(env.markerExists(QStringLiteral("RefusedWrongId")));
    EXPECT_FALSE(env.markerExists(QStringLiteral("RefusedV2")));
}

} // namespace
