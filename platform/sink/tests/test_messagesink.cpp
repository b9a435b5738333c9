#include "platform/sink/LogMessageSink.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct DefaultCase {
    int style;
    int expected;
};

TEST(MessageSinkTest, DefaultResultFollowsButtonsAndDefaultButton)
{
    using S = MessageSink;
    const DefaultCase cases[] = {
        {S::OkOnly, S::Ok},
        {S::OkOnly | S::DefaultButton2, S::Ok}, // no second button: the first
        {S::OkOnly | S::DefaultButton3, S::Ok},
        {S::OkCancel, S::Ok},
        {S::OkCancel | S::DefaultButton2, S::Cancel},
        {S::OkCancel | S::DefaultButton3, S::Ok},
        {S::AbortRetryIgnore, S::Abort},
        {S::AbortRetryIgnore | S::DefaultButton2, S::Retry},
        {S::AbortRetryIgnore | S::DefaultButton3, S::Ignore},
        {S::YesNoCancel, S::Yes},
        {S::YesNoCancel | S::DefaultButton2, S::No},
        {S::YesNoCancel | S::DefaultButton3, S::Cancel},
        {S::YesNo, S::Yes},
        {S::YesNo | S::DefaultButton2, S::No},
        {S::YesNo | S::DefaultButton3, S::Yes},
        {S::RetryCancel, S::Retry},
        {S::RetryCancel | S::DefaultButton2, S::Cancel},
        {S::RetryCancel | S::DefaultButton3, S::Retry},
    };
    for (const DefaultCase &c : cases) {
        for (int icon : {0, int(S::Critical), int(S::Question), int(S::Exclamation), int(S::Information)}) {
            EXPECT_EQ(S::defaultResult(c.style | icon), c.expected) << "style " << (c.style | icon);
        }
    }
    // Styles the system writes as plain numbers.
    EXPECT_EQ(S::defaultResult(48), S::Ok);
    EXPECT_EQ(S::defaultResult(36), S::Yes);        // Yes/No question
    EXPECT_EQ(S::defaultResult(4 + 32 + 256), S::No);
}

TEST(MessageSinkTest, TestSinkRecordsCallsAndAnswersFromItsQueue)
{
    TestMessageSink sink;
    sink.enqueueResults({MessageSink::No, MessageSink::Cancel});

    EXPECT_EQ(sink.show("first", MessageSink::YesNo | MessageSink::Question), MessageSink::No);
    EXPECT_EQ(sink.show("second", MessageSink::YesNoCancel, "Other title"), MessageSink::Cancel);
    // Queue empty: the default button.
    EXPECT_EQ(sink.show("third", MessageSink::YesNo | MessageSink::DefaultButton2), MessageSink::No);
    EXPECT_EQ(sink.show("fourth"), MessageSink::Ok);

    const QList<TestMessageSink::Call> calls = sink.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].text, "first");
    EXPECT_EQ(calls[0].style, MessageSink::YesNo | MessageSink::Question);
    EXPECT_EQ(calls[0].title, "ORVANTE Notification Server");
    EXPECT_EQ(calls[0].thread, QThread::currentThread());
    EXPECT_EQ(calls[1].title, "Other title");
    EXPECT_EQ(calls[3].style, int(MessageSink::Exclamation));
    EXPECT_EQ(sink.texts(), (QStringList{"first", "second", "third", "fourth"}));

    sink.enqueueResult(MessageSink::Retry);
    sink.clear();
    EXPECT_EQ(sink.callCount(), 0);
    EXPECT_EQ(sink.show("after clear", MessageSink::RetryCancel | MessageSink::DefaultButton2), MessageSink::Cancel);
    EXPECT_EQ(sink.lastCall().text, "after clear");
}

TEST(MessageSinkTest, TestSinkRecordsCallsFromManyThreads)
{
    TestMessageSink sink;
    constexpr int threadCount = 4;
    constexpr int callsEach = 100;
    QList<int> answers;
    for (int i = 0; i < threadCount * callsEach / 2; ++i)
        answers.append(MessageSink::No);
    sink.enqueueResults(answers);

    std::vector<std::unique_ptr<QThread>> threads;
    QAtomicInt noCount = 0;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([&sink, &noCount, t] {
            for (int i = 0; i < callsEach; ++i) {
                if (sink.show(QString("%1/%2").arg(t).arg(i), MessageSink::YesNo) == MessageSink::No)
                    noCount.fetchAndAddRelaxed(1);
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();

    const QList<TestMessageSink::Call> calls = sink.calls();
    ASSERT_EQ(calls.size(), threadCount * callsEach);
    EXPECT_EQ(noCount.loadRelaxed(), threadCount * callsEach / 2); // every answer used once
    QSet<QThread *> seen;
    for (const auto &call : calls)
        seen.insert(call.thread);
    EXPECT_EQ(seen.size(), threadCount);
    EXPECT_FALSE(seen.contains(QThread::currentThread()));
}

TEST(MessageSinkTest, LogSinkHandsTheBoxToItsCallbackAndAnswersTheDefault)
{
    QString gotText, gotTitle;
    int gotStyle = -1;
    LogMessageSink sink([&](const QString &text, int style, const QString &title) {
        gotText = text;
        gotStyle = style;
        gotTitle = title;
    });
    EXPECT_EQ(sink.show("Disk full", MessageSink::YesNoCancel | MessageSink::DefaultButton3), MessageSink::Cancel);
    EXPECT_EQ(gotText, "Disk full");
    EXPECT_EQ(gotStyle, MessageSink::YesNoCancel | MessageSink::DefaultButton3);
    EXPECT_EQ(gotTitle, "ORVANTE Notification Server");

    // A throwing callback stays inside the sink.
    sink.setCallback([](const QString &, int, const QString &) { throw std::runtime_error("broken"); });
    EXPECT_EQ(sink.show("x", MessageSink::YesNo), MessageSink::Yes);
}

QStringList g_logged;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged.append(message);
}

TEST(MessageSinkTest, LogSinkWithoutCallbackWritesTheQtLog)
{
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    LogMessageSink sink;
    const int result = sink.show("Connection lost", MessageSink::Critical);
    qInstallMessageHandler(previous);

    EXPECT_EQ(result, MessageSink::Ok);
    ASSERT_EQ(g_logged.size(), 1);
    EXPECT_TRUE(g_logged.first().contains("Connection lost"));
    EXPECT_TRUE(g_logged.first().contains("ORVANTE Notification Server"));
}

TEST(MessageSinkTest, InstanceForwardsToTheInstalledSink)
{
    EXPECT_NE(dynamic_cast<LogMessageSink *>(MessageSink::current().get()), nullptr);

    MessageSink &sink = MessageSink::instance(); // kept across installs
    auto test = std::make_shared<TestMessageSink>();
    test->enqueueResult(MessageSink::No);
    MessageSink::setInstance(test);
    EXPECT_EQ(MessageSink::current(), test);
    EXPECT_EQ(sink.show("Delete?", MessageSink::YesNo), MessageSink::No);
    EXPECT_EQ(test->lastCall().text, "Delete?");

    MessageSink::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<LogMessageSink *>(MessageSink::current().get()), nullptr);
    EXPECT_EQ(test->callCount(), 1);
}

} // namespace
