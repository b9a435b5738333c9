#include "platform/com/Apartment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// A server object as the servers have them: a timer of its own, events as
// signals, long work that yields.
class Server : public QObject
{
    Q_OBJECT
public:
    explicit Server(QThread **destroyedOn = nullptr)
        : createdOn(QThread::currentThread()), m_destroyedOn(destroyedOn)
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            tickedOn = QThread::currentThread();
            ++ticks;
        });
        timer->start(1);
    }
    ~Server() override
    {
        if (m_destroyedOn)
            *m_destroyedOn = QThread::currentThread();
    }

    // Runs until a call pokes it and a timer of its own has ticked meanwhile.
    void longWork()
    {
        inWork = true;
        int workTicks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&workTicks] { ++workTicks; });
        tick.start(1);
        QElapsedTimer limit;
        limit.start();
        while (!(poked && workTicks > 0) && !limit.hasExpired(10000))
            Apartment::yield();
        ticksDuringWork = workTicks;
        endedByPoke = poked;
        inWork = false;
        workDone = true;
    }

    QThread *createdOn = nullptr;
    QThread *tickedOn = nullptr;
    int ticks = 0;
    bool inWork = false;
    bool poked = false;
    bool workDone = false;
    bool endedByPoke = false;
    int ticksDuringWork = 0;

signals:
    void raised(int value);

private:
    QThread **m_destroyedOn;
};

class Subscriber : public QObject
{
    Q_OBJECT
public:
    void onRaised(int value)
    {
        receivedOn = QThread::currentThread(); // before the value the test waits for
        received = value;
    }
    std::atomic<int> received{0};
    std::atomic<QThread *> receivedOn{nullptr};
};

Apartment::Factory serverFactory(QThread **destroyedOn = nullptr)
{
    return [destroyedOn] { return std::make_unique<Server>(destroyedOn); };
}

TEST(ApartmentTest, CallFromAnotherThreadBlocksUntilTheApartmentRanIt)
{
    Apartment apartment(serverFactory(), "CService");
    ASSERT_TRUE(apartment.isRunning());
    EXPECT_EQ(apartment.name(), "CService");
    EXPECT_EQ(apartment.thread()->objectName(), "CService");

    QThread *ranOn = nullptr;
    bool sideEffectSeen = false;
    const int sum = apartment.call<Server>([&](Server &) {
        QThread::msleep(30); // a caller that did not wait would return first
        ranOn = QThread::currentThread();
        sideEffectSeen = true;
        return 40 + 2;
    });
    EXPECT_EQ(sum, 42);
    EXPECT_TRUE(sideEffectSeen);
    EXPECT_EQ(ranOn, apartment.thread());
    EXPECT_NE(ranOn, QThread::currentThread());

    // Other result kinds, and a call without result.
    EXPECT_EQ(apartment.call<Server>([](Server &) { return QStringLiteral("text"); }), "text");
    apartment.call<Server>([](Server &s) { s.poked = true; });
    EXPECT_TRUE(apartment.call<Server>([](Server &s) { return s.poked; }));
    const auto result = apartment.tryCall([](QObject &o) { return o.objectName().size(); });
    EXPECT_TRUE(result.ok);
}

TEST(ApartmentTest, ObjectIsCreatedOnAndTicksOnItsOwnThread)
{
    QThread *destroyedOn = nullptr;
    auto apartment = std::make_unique<Apartment>(serverFactory(&destroyedOn));
    QThread *home = apartment->thread();
    ASSERT_NE(home, QThread::currentThread());
    EXPECT_EQ(apartment->object()->thread(), home);
    EXPECT_EQ(apartment->call<Server>([](Server &s) { return s.createdOn; }), home);

    EXPECT_TRUE(QTest::qWaitFor([&] { return apartment->call<Server>([](Server &s) { return s.ticks; }) > 1; }, 5000));
    EXPECT_EQ(apartment->call<Server>([](Server &s) { return s.tickedOn; }), home);

    apartment->stop();
    EXPECT_EQ(destroyedOn, home); // destroyed on its own thread
    EXPECT_TRUE(home->isFinished());
    EXPECT_EQ(apartment->object(), nullptr);
}

TEST(ApartmentTest, EventRunsOnTheSubscribersThread)
{
    Apartment source(serverFactory(), "source");
    auto *server = static_cast<Server *>(source.object());

    // A subscriber on this thread, and one that lives in another apartment.
    Subscriber here;
    QObject::connect(server, &Server::raised, &here, &Subscriber::onRaised);
    Apartment other([] { return std::make_unique<Subscriber>(); }, "subscriber");
    auto *there = static_cast<Subscriber *>(other.object());
    QObject::connect(server, &Server::raised, there, &Subscriber::onRaised);

    source.call<Server>([](Server &s) { emit s.raised(7); });
    // Queued: this thread has not run its event loop yet.
    EXPECT_EQ(here.received.load(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return here.received == 7; }, 5000));
    EXPECT_EQ(here.receivedOn.load(), QThread::currentThread());
    EXPECT_TRUE(QTest::qWaitFor([&] { return there->received == 7; }, 5000));
    EXPECT_EQ(there->receivedOn.load(), other.thread());
}

TEST(ApartmentTest, CallArrivingWhileTheApartmentYieldsRunsInsideTheYield)
{
    Apartment apartment(serverFactory());
    // Work starts on the object's own next tick, as the servers' Start calls do.
    apartment.call<Server>([](Server &s) { QTimer::singleShot(0, &s, [&s] { s.longWork(); }); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return apartment.call<Server>([](Server &s) { return s.inWork; }); }, 5000));
    const bool ranInsideWork = apartment.call<Server>([](Server &s) {
        s.poked = true;
        return s.inWork;
    });
    EXPECT_TRUE(ranInsideWork);

    ASSERT_TRUE(QTest::qWaitFor([&] { return apartment.call<Server>([](Server &s) { return s.workDone; }); }, 15000));
    EXPECT_TRUE(apartment.call<Server>([](Server &s) { return s.endedByPoke; }));
    EXPECT_GT(apartment.call<Server>([](Server &s) { return s.ticksDuringWork; }), 0);
}

struct ThrowCase {
    const char *what;
    std::function<void()> raise;
    qint32 number;
    QString description;
};

TEST(ApartmentTest, ExceptionInsideACallDoesNotCrossIt)
{
    const ThrowCase cases[] = {
        {"std::exception", [] { throw std::runtime_error("Disk full"); }, Apartment::ServerFault, "Disk full"},
        {"ErrorException", [] { throw ErrorException(5, "Invalid procedure call or argument", "CService"); }, 5,
         "Invalid procedure call or argument"},
        {"anything else", [] { throw 42; }, Apartment::ServerFault, "Unknown exception"},
    };
    Apartment apartment(serverFactory(), "CManager");
    QList<ErrorRecord> handled;
    QThread *handledOn = nullptr;
    apartment.setErrorHandler([&](const ErrorRecord &error) {
        handled.append(error);
        handledOn = QThread::currentThread();
    });

    for (const ThrowCase &c : cases) {
        const auto result = apartment.tryCall<Server>([&](Server &) -> int {
            c.raise();
            return 1;
        });
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.value, 0) << c.what; // the neutral result
        EXPECT_EQ(result.error.number, c.number) << c.what;
        EXPECT_EQ(result.error.description, c.description) << c.what;
        EXPECT_FALSE(result.error.source.isEmpty()) << c.what;
        EXPECT_EQ(apartment.call<Server>([&](Server &) -> QString {
                      c.raise();
                      return "never";
                  }),
                  QString())
            << c.what;
    }
    ASSERT_EQ(handled.size(), 6);
    EXPECT_EQ(handledOn, apartment.thread());

    // A call from the apartment's own thread runs directly and is guarded too.
    const auto nested = apartment.call<Server>([&](Server &) {
        const auto inner = apartment.tryCall<Server>([](Server &) -> int { throw std::runtime_error("inner"); });
        return std::make_pair(inner.ok, inner.error.description);
    });
    EXPECT_FALSE(nested.first);
    EXPECT_EQ(nested.second, "inner");

    // A call that expects another class fails without touching the object.
    EXPECT_FALSE(apartment.tryCall<QTimer>([](QTimer &) {}).ok);

    EXPECT_TRUE(apartment.isRunning());
    EXPECT_EQ(apartment.call<Server>([](Server &) { return 3; }), 3);
}

TEST(ApartmentTest, FailedCreationLeavesAnApartmentThatRefusesCalls)
{
    struct Case {
        const char *what;
        Apartment::Factory factory;
        QString error;
    };
    const Case cases[] = {
        {"throws", []() -> std::unique_ptr<QObject> { throw std::runtime_error("Port in use"); }, "Port in use"},
        {"null", []() -> std::unique_ptr<QObject> { return nullptr; }, "The factory created no object."},
    };
    for (const Case &c : cases) {
        Apartment apartment(c.factory);
        EXPECT_FALSE(apartment.isRunning()) << c.what;
        EXPECT_EQ(apartment.errorString(), c.error) << c.what;
        EXPECT_EQ(apartment.object(), nullptr) << c.what;
        const auto result = apartment.tryCall([](QObject &) { return 1; });
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.error.number, Apartment::Disconnected) << c.what;
        EXPECT_TRUE(apartment.thread()->wait(QDeadlineTimer(5000))) << c.what;
    }
}

TEST(ApartmentTest, StopWhileOtherThreadsCallFinishesEveryCall)
{
    auto apartment = std::make_unique<Apartment>(serverFactory());
    constexpr int callerCount = 4;
    std::atomic<int> succeeded{0};
    std::atomic<int> refused{0};
    std::atomic<int> other{0};
    std::vector<std::unique_ptr<QThread>> callers;
    for (int i = 0; i < callerCount; ++i) {
        callers.emplace_back(QThread::create([&] {
            for (;;) {
                const auto r = apartment->tryCall<Server>([](Server &s) { return ++s.ticks; });
                if (r.ok) {
                    ++succeeded;
                } else {
                    (r.error.number == Apartment::Disconnected ? refused : other)++;
                    return;
                }
            }
        }));
        callers.back()->start();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded > 100; }, 5000));
    apartment->stop();
    for (auto &caller : callers)
        EXPECT_TRUE(caller->wait(QDeadlineTimer(10000)));
    EXPECT_EQ(refused.load(), callerCount);
    EXPECT_EQ(other.load(), 0);
    EXPECT_TRUE(apartment->thread()->isFinished());
    apartment->stop(); // again: nothing happens
}

} // namespace

#include "test_apartment.moc"
