#include "common/CTimeout.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// One unit is 10 ms here, so a period of n units takes n * 10 ms.
class CTimeoutTest : public ::testing::Test
{
protected:
    void SetUp() override { CTimeout::setTimeUnitMs(10); }
    void TearDown() override { CTimeout::setTimeUnitMs(1000); }
};

// Generous bound for events that are due within tens of milliseconds.
constexpr int kWaitMs = 2000;

} // namespace

TEST_F(CTimeoutTest, ZeroOrNegativeValueArmsNothing)
{
    const qint32 values[] = {0, -1, std::numeric_limits<qint32>::min()};
    std::vector<std::unique_ptr<CTimeout>> timers;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (qint32 v : values) {
        auto t = std::make_unique<CTimeout>();
        spies.push_back(std::make_unique<QSignalSpy>(t.get(), &CTimeout::Timeout));
        t->setTimeOutValue(v);
        EXPECT_TRUE(t->StartTimer()) << v;
        EXPECT_FALSE(t->isArmed()) << v;
        EXPECT_EQ(t->lastError().number, 0) << v;
        timers.push_back(std::move(t));
    }
    QTest::qWait(60);
    for (const auto &spy : spies)
        EXPECT_EQ(spy->count(), 0);
}

TEST_F(CTimeoutTest, ZeroValueLeavesARunningTimerRunning)
{
    CTimeout t;
    QSignalSpy spy(&t, &CTimeout::Timeout);
    t.setTimeOutValue(2);
    ASSERT_TRUE(t.StartTimer());
    t.setTimeOutValue(0);
    EXPECT_TRUE(t.StartTimer());
    EXPECT_TRUE(t.Reset());
    EXPECT_TRUE(t.isArmed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, kWaitMs));
}

TEST_F(CTimeoutTest, FreshObjectStopsAndResetsWithoutArming)
{
    CTimeout t;
    QSignalSpy spy(&t, &CTimeout::Timeout);
    EXPECT_EQ(t.TimeOutValue(), 0);
    t.StopTimer();
    EXPECT_FALSE(t.isArmed());

    // Reset only re-arms a timer that was started before.
    t.setTimeOutValue(2);
    EXPECT_TRUE(t.Reset());
    EXPECT_FALSE(t.isArmed());
    QTest::qWait(50);
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(t.StartTimer());
    EXPECT_TRUE(t.isArmed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, kWaitMs));
}

TEST_F(CTimeoutTest, SecondStartRestartsThePeriod)
{
    CTimeout t;
    QSignalSpy spy(&t, &CTimeout::Timeout);
    t.setTimeOutValue(30);
    ASSERT_TRUE(t.StartTimer());
    QTest::qWait(100);
    ASSERT_EQ(spy.count(), 0);

    QElapsedTimer sinceRestart;
    ASSERT_TRUE(t.StartTimer());
    sinceRestart.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, kWaitMs));
    // The first period of the start still running would have ended 200 ms
    // after the restart.
    EXPECT_GE(sinceRestart.elapsed(), 295);
}

TEST_F(CTimeoutTest, StartStopStartArmsAgain)
{
    CTimeout t;
    QSignalSpy spy(&t, &CTimeout::Timeout);
    t.setTimeOutValue(2);
    ASSERT_TRUE(t.StartTimer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, kWaitMs));

    t.StopTimer();
    EXPECT_FALSE(t.isArmed());
    const int stoppedAt = spy.count();
    QTest::qWait(80);
    EXPECT_EQ(spy.count(), stoppedAt);

    EXPECT_TRUE(t.StartTimer());
    EXPECT_TRUE(t.isArmed());
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > stoppedAt; }, kWaitMs));
}

TEST_F(CTimeoutTest, NewValueWaitsForStartTimerOrReset)
{
    for (const bool viaReset : {false, true}) {
        SCOPED_TRACE(viaReset ? "Reset" : "StartTimer");
        CTimeout t;
        QSignalSpy spy(&t, &CTimeout::Timeout);
        t.setTimeOutValue(5);
        ASSERT_TRUE(t.StartTimer());
        t.setTimeOutValue(100);
        EXPECT_EQ(t.TimeOutValue(), 100);
        // Still the old 50 ms period: two events long before the new 1 s one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 2; }, 900));

        ASSERT_TRUE(viaReset ? t.Reset() : t.StartTimer());
        EXPECT_TRUE(t.isArmed());
        const int appliedAt = spy.count();
        QTest::qWait(300);
        EXPECT_EQ(spy.count(), appliedAt);
    }
}

TEST_F(CTimeoutTest, TimersAreIndependent)
{
    for (const bool destroyFirst : {true, false}) {
        SCOPED_TRACE(destroyFirst ? "destroy the 2-unit timer" : "destroy the 3-unit timer");
        auto two = std::make_unique<CTimeout>();
        auto three = std::make_unique<CTimeout>();
        std::vector<int> order;
        int twoCount = 0, threeCount = 0;
        QObject::connect(two.get(), &CTimeout::Timeout, [&] { ++twoCount; order.push_back(2); });
        QObject::connect(three.get(), &CTimeout::Timeout, [&] { ++threeCount; order.push_back(3); });
        two->setTimeOutValue(2);
        three->setTimeOutValue(3);
        ASSERT_TRUE(two->StartTimer());
        ASSERT_TRUE(three->StartTimer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return twoCount >= 2 && threeCount >= 2; }, kWaitMs));
        EXPECT_EQ(order.front(), 2);

        std::unique_ptr<CTimeout> &gone = destroyFirst ? two : three;
        std::unique_ptr<CTimeout> &kept = destroyFirst ? three : two;
        int &keptCount = destroyFirst ? threeCount : twoCount;
        gone.reset();
        EXPECT_TRUE(kept->isArmed());
        const int before = keptCount;
        EXPECT_TRUE(QTest::qWaitFor([&] { return keptCount >= before + 2; }, kWaitMs));
    }
}

TEST_F(CTimeoutTest, ThrowingHandlerDoesNotStopLaterEvents)
{
    struct NotAnException {};
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error("handler failed"); },
        [] { throw ErrorException(5, QStringLiteral("Invalid procedure call"), QStringLiteral("frmTray")); },
        [] { throw NotAnException{}; },
    };
    for (const auto &thrower : throwers) {
        CTimeout t;
        int calls = 0;
        QObject::connect(&t, &CTimeout::Timeout, &t, [&] {
            ++calls;
            thrower();
        });
        t.setTimeOutValue(2);
        ASSERT_TRUE(t.StartTimer());
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, kWaitMs));
        EXPECT_TRUE(t.isArmed());
    }
}

TEST_F(CTimeoutTest, OverlongPeriodArmsNothingAndReportsOverflow)
{
    struct Case {
        int unitMs;
        qint32 seconds;
        bool armed;
    };
    const Case cases[] = {
        {10, 2147483, true},
        {10, 2147484, false},
        {1000, 2147483, true},
        {1000, 2147484, false},
        {1000, std::numeric_limits<qint32>::max(), false},
        // a coarser unit must not wrap the period either
        {2000, 1073741, true},
        {2000, 1073742, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.unitMs << " ms");
        CTimeout::setTimeUnitMs(c.unitMs);
        CTimeout t;
        t.setTimeOutValue(c.seconds);
        EXPECT_EQ(t.StartTimer(), c.armed);
        EXPECT_EQ(t.isArmed(), c.armed);
        if (c.armed) {
            EXPECT_EQ(t.lastError().number, 0);
        } else {
            EXPECT_EQ(t.lastError().number, 6);
            EXPECT_EQ(t.lastError().description, QStringLiteral("Overflow"));
            EXPECT_EQ(t.lastError().source, QStringLiteral("CTimeout.StartTimer"));
        }
        t.StopTimer();
    }
}

TEST_F(CTimeoutTest, OverflowingReArmLeavesTheTimerAsItWas)
{
    CTimeout t;
    QSignalSpy spy(&t, &CTimeout::Timeout);
    t.setTimeOutValue(2);
    ASSERT_TRUE(t.StartTimer());

    t.setTimeOutValue(CTimeout::MaxTimeOutValue + 1);
    EXPECT_FALSE(t.StartTimer());
    EXPECT_EQ(t.lastError().source, QStringLiteral("CTimeout.StartTimer"));
    EXPECT_FALSE(t.Reset());
    EXPECT_EQ(t.lastError().number, 6);
    EXPECT_EQ(t.lastError().source, QStringLiteral("CTimeout.Reset"));
    EXPECT_TRUE(t.isArmed());
    const int before = spy.count();
    EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() >= before + 2; }, kWaitMs));

    t.StopTimer();
    EXPECT_FALSE(t.StartTimer());
    EXPECT_FALSE(t.isArmed());

    t.setTimeOutValue(2);
    EXPECT_TRUE(t.StartTimer());
    EXPECT_EQ(t.lastError().number, 0);
    EXPECT_TRUE(t.isArmed());
}

TEST_F(CTimeoutTest, TimeUnitIgnoresValuesBelowOne)
{
    for (int ms : {0, -5}) {
        CTimeout::setTimeUnitMs(ms);
        EXPECT_EQ(CTimeout::timeUnitMs(), 10) << ms;
    }
}

TEST_F(CTimeoutTest, FollowsItsOwnerToAnotherThread)
{
    QThread thread;
    auto t = std::make_unique<CTimeout>();
    t->setTimeOutValue(2);
    t->moveToThread(&thread);
    std::atomic<QThread *> raisedOn{nullptr};
    QObject::connect(t.get(), &CTimeout::Timeout, t.get(), [&] { raisedOn = QThread::currentThread(); },
                     Qt::DirectConnection);
    thread.start();

    bool started = false;
    QMetaObject::invokeMethod(t.get(), [&] { started = t->StartTimer() && t->isArmed(); },
                              Qt::BlockingQueuedConnection);
    EXPECT_TRUE(started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raisedOn.load() != nullptr; }, kWaitMs));
    QMetaObject::invokeMethod(t.get(), [&] { t->StopTimer(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    EXPECT_EQ(raisedOn.load(), &thread);
}
