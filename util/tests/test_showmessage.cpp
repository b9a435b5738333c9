#include "util/clsUtility.h"

#include "platform/sink/TestMessageSink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShowMessageTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageSink::setInstance(sink); }
    void TearDown() override { MessageSink::setInstance(nullptr); }

    std::shared_ptr<TestMessageSink> sink = std::make_shared<TestMessageSink>();
    const clsUtility util;
};

TEST_F(ShowMessageTest, StyleOmittedIsOneOkButtonWithTheExclamationIcon)
{
    EXPECT_EQ(util.ShowMessage(QStringLiteral("Database not reachable")), 1);
    ASSERT_EQ(sink->callCount(), 1);
    const TestMessageSink::Call call = sink->lastCall();
    EXPECT_EQ(call.text, QStringLiteral("Database not reachable"));
    EXPECT_EQ(call.style, 48);
    EXPECT_EQ(MessageSink::buttonResults(call.style), QList<int>{1});
    EXPECT_EQ(MessageSink::icon(call.style), 48);
    EXPECT_EQ(call.title, QStringLiteral("ORVANTE Notification Server"));
}

TEST_F(ShowMessageTest, StylesPassThroughAndEnterGivesTheDefaultButton)
{
    struct Case {
        int style;
        QList<int> buttons;
        int icon;
        int enter; // the result of the default button
    };
    const Case cases[] = {
        {0, {1}, 0, 1},
        {1 + 32, {1, 2}, 32, 1},
        {1 + 256, {1, 2}, 0, 2},
        {2 + 16, {3, 4, 5}, 16, 3},
        {2 + 512, {3, 4, 5}, 0, 5},
        {3 + 32, {6, 7, 2}, 32, 6},
        {3 + 512, {6, 7, 2}, 0, 2},
        {4 + 32 + 256, {6, 7}, 32, 7},
        {5 + 64, {4, 2}, 64, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        sink->clear();
        EXPECT_EQ(util.ShowMessage(QStringLiteral("q"), c.style), c.enter);
        const TestMessageSink::Call call = sink->lastCall();
        EXPECT_EQ(call.style, c.style);
        EXPECT_EQ(MessageSink::buttonResults(call.style), c.buttons);
        EXPECT_EQ(MessageSink::icon(call.style), c.icon);
    }
    // The button the user pressed comes back unchanged.
    sink->enqueueResults({7, 2});
    EXPECT_EQ(util.ShowMessage(QStringLiteral("Stop?"), 4 + 32), 7);
    EXPECT_EQ(util.ShowMessage(QStringLiteral("Retry?"), 5), 2);
}

} // namespace
