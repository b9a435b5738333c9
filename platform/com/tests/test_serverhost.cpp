#include "platform/com/ServerHost.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> g_signals{0};
void countSignal(int)
{
    ++g_signals;
}

// Records where it was destroyed, so a test can tell its own thread joined.
class Worker : public QObject
{
public:
    explicit Worker(std::atomic<int> *destroyedAtHome)
        : m_home(QThread::currentThread()), m_destroyedAtHome(destroyedAtHome)
    {
        auto *timer = new QTimer(this);
        timer->start(1);
    }
    ~Worker() override
    {
        if (QThread::currentThread() == m_home)
            ++*m_destroyedAtHome;
    }

private:
    QThread *m_home;
    std::atomic<int> *m_destroyedAtHome;
};

Apartment::Factory workerFactory(std::atomic<int> *destroyedAtHome)
{
    return [destroyedAtHome] { return std::make_unique<Worker>(destroyedAtHome); };
}

TEST(ServerHostTest, EachHostHasItsOwnIdFoundByLookup)
{
    auto smpp = ServerHost::create("QOVASMPP34ThreadMGR");
    auto pdu = ServerHost::create("QOVAPDUThreadMGR");
    EXPECT_EQ(smpp->programName(), "QOVASMPP34ThreadMGR");
    EXPECT_NE(smpp->GetProcessID(), pdu->GetProcessID());
    EXPECT_GT(smpp->GetProcessID(), 0);
    EXPECT_EQ(ServerHost::find(smpp->GetProcessID()), smpp);
    EXPECT_EQ(ServerHost::find(pdu->GetProcessID()), pdu);

    // Ids are not reused after a host went.
    const qint32 goneId = pdu->GetProcessID();
    pdu.reset();
    EXPECT_EQ(ServerHost::find(goneId), nullptr);
    auto next = ServerHost::create("QOVAPDUThreadMGR");
    EXPECT_NE(next->GetProcessID(), goneId);
}

TEST(ServerHostTest, EndingTheHostByItsIdStopsEveryObjectAndJoinsItsThreads)
{
    std::atomic<int> destroyedAtHome{0};
    auto host = ServerHost::create("QOVASMPP34ThreadMGR");
    const qint32 id = host->GetProcessID();
    QList<std::shared_ptr<Apartment>> kept;
    QSet<QThread *> threads;
    for (int i = 0; i < 3; ++i) {
        auto apartment = host->createApartment(workerFactory(&destroyedAtHome), QString("CService %1").arg(i));
        ASSERT_TRUE(apartment && apartment->isRunning());
        kept.append(apartment);
        threads.insert(apartment->thread());
    }
    EXPECT_EQ(threads.size(), 3);
    EXPECT_FALSE(threads.contains(QThread::currentThread()));
    EXPECT_EQ(host->apartments().size(), 3);

    EXPECT_TRUE(ServerHost::endProcess(id));

    EXPECT_EQ(destroyedAtHome.load(), 3);
    for (const auto &apartment : kept) {
        EXPECT_TRUE(apartment->thread()->isFinished());
        EXPECT_FALSE(apartment->isRunning());
        const auto result = apartment->tryCall([](QObject &) { return 1; });
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.number, Apartment::Disconnected);
    }
    EXPECT_TRUE(host->isEnded());
    EXPECT_TRUE(host->apartments().isEmpty());
    EXPECT_EQ(ServerHost::find(id), nullptr);
    EXPECT_FALSE(ServerHost::endProcess(id));
    EXPECT_EQ(host->createApartment(workerFactory(&destroyedAtHome)), nullptr);
    host->end(); // again: nothing happens
}

TEST(ServerHostTest, EndingByIdNeverSignalsAProcess)
{
    const auto previousTerm = std::signal(SIGTERM, countSignal);
    const auto previousInt = std::signal(SIGINT, countSignal);
    g_signals = 0;

    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted(5000));
    const qint64 childPid = child.processId();

    // Real pids are not host ids: nothing is found and nothing is signalled.
    EXPECT_FALSE(ServerHost::endProcess(qint32(childPid)));
    EXPECT_FALSE(ServerHost::endProcess(qint32(QCoreApplication::applicationPid())));

    std::atomic<int> destroyedAtHome{0};
    auto host = ServerHost::create("QOVARecvThreadWKR");
    host->createApartment(workerFactory(&destroyedAtHome));
    EXPECT_TRUE(ServerHost::endProcess(host->GetProcessID()));
    EXPECT_EQ(destroyedAtHome.load(), 1);

    EXPECT_EQ(child.state(), QProcess::Running);
    EXPECT_FALSE(child.waitForFinished(50)); // still alive
    EXPECT_EQ(g_signals.load(), 0);

    child.kill();
    child.waitForFinished(5000);
    std::signal(SIGTERM, previousTerm);
    std::signal(SIGINT, previousInt);
}

TEST(ServerHostTest, ReleasingOneObjectLeavesTheOthersRunning)
{
    std::atomic<int> destroyedAtHome{0};
    auto host = ServerHost::create("QOVATPDataFetch");
    auto first = host->createApartment(workerFactory(&destroyedAtHome), "CJob 1");
    auto second = host->createApartment(workerFactory(&destroyedAtHome), "CJob 2");

    EXPECT_TRUE(host->releaseApartment(first));
    EXPECT_FALSE(host->releaseApartment(first));
    EXPECT_TRUE(first->thread()->isFinished());
    EXPECT_EQ(destroyedAtHome.load(), 1);
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(host->apartments().size(), 1);

    // A failed object is handed back with its error but not kept.
    auto failed = host->createApartment([]() -> std::unique_ptr<QObject> { throw std::runtime_error("no port"); });
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->isRunning());
    EXPECT_EQ(failed->errorString(), "no port");
    EXPECT_EQ(host->apartments().size(), 1);

    QThread *secondThread = second->thread();
    host.reset(); // the last reference ends the host
    EXPECT_TRUE(secondThread->isFinished());
    EXPECT_EQ(destroyedAtHome.load(), 2);
}

} // namespace
