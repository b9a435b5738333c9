#include "workers/common/PartStateTracker.h"

#include <gtest/gtest.h>

namespace {

TEST(PartStateAggregate, Rules)
{
    struct Case {
        QList<qint32> states;
        QList<qint32> codes;
        qint32 state;
        qint32 code;
    };
    const Case cases[] = {
        {{1, 1}, {0, 0}, 1, 0},
        {{3, 1}, {0, 0}, 1, 0},
        {{3, 0}, {0, 0}, 1, 0},
        {{3, 3}, {0, 0}, 3, 0},
        {{3, 2, 2}, {0, 69, 88}, 2, 69},
        {{4, 2}, {0, 11}, 2, 11},
        {{4, 3}, {0, 0}, 3, 0},
        {{4, 4, 4}, {0, 0, 0}, 4, 0},
        {{4, 7, 5}, {0, 0, 0}, 7, 0},
        {{5, 4}, {0, 0}, 5, 0},
        {{9}, {0}, 9, 0},
    };
    for (const Case &c : cases) {
        const auto a = PartStateTracker::aggregate(c.states, c.codes, QStringLiteral("id"), 1);
        EXPECT_EQ(a.state, c.state);
        EXPECT_EQ(a.errorCode, c.code);
    }
}

TEST(PartStateTracker, WritesOnlyChangesAndIgnoresStaleTries)
{
    PartStateTracker t;
    auto ev = [](qint32 tries, int part, qint32 state, QString id = {}, qint32 code = 0) {
        return PartStateTracker::Event{QStringLiteral("7"), tries, 2, part, state, code, id};
    };
    auto a = t.apply(ev(1, 1, 1));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->state, 1);
    EXPECT_FALSE(t.apply(ev(1, 2, 1))); // still 1
    a = t.apply(ev(1, 1, 3, QStringLiteral("A1")));
    ASSERT_TRUE(a); // SMSC_ID of part 1 arrived
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(a->smscId, QStringLiteral("A1"));
    a = t.apply(ev(1, 2, 3, QStringLiteral("B2")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->state, 3);
    EXPECT_EQ(a->smscId, QStringLiteral("A1")); // the first part's
    EXPECT_FALSE(t.apply(ev(1, 2, 4, QStringLiteral("B2"))));
    a = t.apply(ev(1, 1, 4, QStringLiteral("A1")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->state, 4);

    // a new try replaces the row; the old try's late events change nothing
    a = t.apply(ev(2, 1, 1));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->tries, 2);
    EXPECT_FALSE(t.apply(ev(1, 2, 2, {}, 88)));
    a = t.apply(ev(2, 2, 2, {}, 69));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(a->errorCode, 69);
}

} // namespace
