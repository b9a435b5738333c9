#include "common/FolderHash.h"
#include "server/runtime/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs events until `done`; the bound only keeps a broken run from hanging.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// The first start holds the lock in a folder of its own account only; a
// second start finds it held, asks the running copy for the console and
// ends; once the first is gone, the next start takes over.
TEST(SingleInstance, ASecondStartAsksTheRunningCopyAndALaterStartTakesOver)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    int requests = 0;
    {
        SingleInstance first(home.path());
        first.setConsoleRequestHandler([&] { ++requests; });
        EXPECT_FALSE(first.anotherInstanceRunning());
        EXPECT_TRUE(first.listening());
        EXPECT_EQ(QFileInfo(first.folder()).dir().path(), home.path());
        EXPECT_EQ(modeOf(first.folder()), 0700);
        EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
        EXPECT_FALSE(first.anotherInstanceRunning()); // asked again, it still holds the lock

        SingleInstance second(home.path());
        EXPECT_TRUE(second.anotherInstanceRunning());
        EXPECT_TRUE(runUntil([&] { return requests == 1; }));
        EXPECT_TRUE(second.anotherInstanceRunning());
        EXPECT_TRUE(runUntil([&] { return requests == 2; }));
        EXPECT_FALSE(second.listening());
    }
    // The lock file stays behind, unlocked: the next start takes it.
    SingleInstance next(home.path());
    EXPECT_FALSE(next.anotherInstanceRunning());
    EXPECT_TRUE(next.listening());
}

// Starts at the same moment on several threads: exactly one runs.
TEST(SingleInstance, StartsRacingLeaveExactlyOneRunning)
{
    constexpr int Starts = 6;
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        std::atomic<int> ready{0};
        std::atomic<int> running{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < Starts; ++i) {
            threads.emplace_back(QThread::create([&] {
                SingleInstance instance(home.path());
                ++ready;
                while (ready.load() < Starts)
                    QThread::yieldCurrentThread();
                if (!instance.anotherInstanceRunning()) {
                    ++running;
                    // Held until every other start has decided.
                    while (ready.load() < 2 * Starts - 1)
                        QThread::msleep(5);
                } else {
                    ++ready;
                }
            }));
        }
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            ASSERT_TRUE(t->wait(20000));
        EXPECT_EQ(running.load(), 1) << "round " << round;
    }
}

// What may sit at the socket's name, or around it, before the start: the
// server runs all the same, and a second start still ends.
TEST(SingleInstance, ASquattedSocketNameDoesNotStopTheServer)
{
    struct Case {
        const char *name;
        std::function<void(const SingleInstance &)> squat;
        bool listens;
    };
    std::unique_ptr<QLocalServer> shared;
    const Case cases[] = {
        {"a plain file at the socket's name",
         [](const SingleInstance &i) {
             ASSERT_TRUE(QDir().mkpath(i.folder()));
             QFile f(i.socketPath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("x");
         },
         true},
        {"a folder at the socket's name", [](const SingleInstance &i) { ASSERT_TRUE(QDir().mkpath(i.socketPath())); },
         false},
        {"another listener on the shared temporary name",
         [&shared](const SingleInstance &i) {
             shared = std::make_unique<QLocalServer>();
             const QString name = QStringLiteral("qova-") + folderHash(QFileInfo(i.folder()).path());
             QLocalServer::removeServer(name);
             ASSERT_TRUE(shared->listen(name));
         },
         true},
        {"the folder left open to others",
         [](const SingleInstance &i) {
             ASSERT_TRUE(QDir().mkpath(i.folder()));
             ASSERT_EQ(::chmod(QFile::encodeName(i.folder()).constData(), 0777), 0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        int requests = 0;
        SingleInstance first(home.path());
        c.squat(first);
        first.setConsoleRequestHandler([&] { ++requests; });
        EXPECT_FALSE(first.anotherInstanceRunning());
        EXPECT_EQ(first.listening(), c.listens);
        EXPECT_EQ(modeOf(first.folder()), 0700);

        SingleInstance second(home.path());
        EXPECT_TRUE(second.anotherInstanceRunning());
        if (c.listens) {
            EXPECT_TRUE(runUntil([&] { return requests == 1; }));
        }
        shared.reset();
    }
}
