#include "util/clsUtility.h"

#include "platform/sink/QtMessageSink.h"

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// On a worker thread the box never waits for the GUI thread: the sink's log
// side records it and the default button comes back at once.
TEST(ShowMessageGuiTest, WorkerThreadGetsTheDefaultButtonWithoutBlocking)
{
    auto sink = std::make_shared<QtMessageSink>();
    QMutex mutex;
    QStringList logged;
    sink->fallback().setCallback([&](const QString &text, int, const QString &) {
        QMutexLocker lock(&mutex);
        logged << text;
    });
    MessageSink::setInstance(sink);

    std::atomic<int> result{0};
    std::unique_ptr<QThread> worker(QThread::create([&result] {
        result = clsUtility().ShowMessage(QStringLiteral("Close the connection?"), 4 + 32 + 256);
    }));
    worker->start();
    // The GUI thread does not run its event loop here: a box that waited for
    // it would never return.
    const bool finished = worker->wait(30000);
    if (!finished) {
        worker->terminate();
        worker->wait();
    }
    MessageSink::setInstance(nullptr);

    ASSERT_TRUE(finished);
    EXPECT_EQ(result.load(), 7);
    EXPECT_EQ(logged, QStringList{QStringLiteral("Close the connection?")});
}

} // namespace
