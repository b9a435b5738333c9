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

// Rows are held only while events may come: forgetOlderThan() drops those
// whose last event is older than the bound, oldest first, and a receipt for
// a row no longer held counts its other parts as sent.
TEST(PartStateTracker, RowsAreHeldOnlyWithinTheBound)
{
    PartStateTracker t;
    auto ev = [](const char *row, int parts, int part, qint32 state, bool receipt = true) {
        return PartStateTracker::Event{QLatin1String(row), 1, parts, part, state, 0, QStringLiteral("S"), receipt};
    };
    t.apply(ev("1", 1, 1, 1), 0);
    t.apply(ev("2", 2, 1, 1), 10);
    t.apply(ev("3", 1, 1, 1, false), 20);
    t.apply(ev("1", 1, 1, 3), 30); // row 1 touched again: now the youngest
    EXPECT_TRUE(t.receiptAsked(QStringLiteral("1")));
    EXPECT_FALSE(t.receiptAsked(QStringLiteral("3")));
    EXPECT_EQ(t.forgetOlderThan(100, 105), 0);
    EXPECT_EQ(t.forgetOlderThan(100, 115), 1); // row 2
    EXPECT_FALSE(t.contains(QStringLiteral("2")));
    EXPECT_EQ(t.forgetOlderThan(100, 200), 2);
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.forgetOlderThan(0, 1000), 0);

    struct Case {
        const char *name;
        int parts;
        QList<std::pair<int, qint32>> late; // part, receipt state
        QList<qint32> written;               // the aggregate after each
    };
    const Case cases[] = {
        {"one part", 1, {{1, 4}}, {4}},
        {"one part expired", 1, {{1, 5}}, {5}},
        {"two parts", 2, {{2, 4}, {1, 4}}, {3, 4}},
        {"three parts, one undelivered", 3, {{1, 4}, {3, 6}, {2, 4}}, {3, -1, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PartStateTracker late;
        for (int part = 1; part <= c.parts; ++part)
            late.apply(ev("9", c.parts, part, 3), 0);
        late.forget(QStringLiteral("9"));
        QList<qint32> written;
        for (const auto &[part, state] : c.late) {
            const auto a = late.apply(ev("9", c.parts, part, state), 50);
            written << (a ? a->state : -1);
        }
        EXPECT_EQ(written, c.written);
    }
}

// A try that failed stays failed: a later response or receipt of one of its
// parts changes no aggregate, and the row is held while one may still come
// (the owner forgets it once awaitsEvents() is false), so that none comes as
// a receipt for a row of which nothing is known. A later try settles anew.
TEST(PartStateTracker, AFailedTryStaysFailed)
{
    struct Step {
        qint32 tries;
        int part;
        qint32 state;
        qint32 code = 0;
    };
    struct Case {
        const char *name;
        int parts;
        bool receipt;
        QList<Step> steps;
        const char *written; // "state/code" after each step, "-" for none
    };
    const Case cases[] = {
        {"receipt for the sent part after the refusal",
         2,
         true,
         {{1, 1, 1}, {1, 2, 1}, {1, 1, 3}, {1, 2, 2, 69}, {1, 1, 4}},
         "1/0 - - 2/69 -"},
        {"receipts for every sent part after the last one failed",
         3,
         true,
         {{1, 1, 3}, {1, 2, 3}, {1, 3, 2, 69}, {1, 1, 4}, {1, 2, 4}},
         "1/0 - 2/69 - -"},
        {"a receipt for every part before the last one failed",
         3,
         true,
         {{1, 1, 3}, {1, 1, 4}, {1, 2, 3}, {1, 2, 4}, {1, 3, 2, 69}},
         "1/0 - - - 2/69"},
        {"a response after the refusal of a later part",
         2,
         false,
         {{1, 1, 1}, {1, 2, 1}, {1, 2, 2, 69}, {1, 1, 3}},
         "1/0 - 2/69 -"},
        {"an earlier part failing after a later one",
         2,
         true,
         {{1, 1, 1}, {1, 2, 2, 69}, {1, 1, 2, 88}},
         "1/0 2/69 -"},
        {"the next try settles by its own events",
         2,
         true,
         {{1, 1, 3}, {1, 2, 2, 69}, {2, 1, 1}, {2, 2, 1}, {1, 1, 4}, {2, 1, 3}, {2, 2, 3}, {2, 2, 4}, {2, 1, 4}},
         "1/0 2/69 1/0 - - - 3/0 - 4/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PartStateTracker t;
        const QString row = QStringLiteral("5");
        QStringList written;
        for (const Step &s : c.steps) {
            const auto a = t.apply(PartStateTracker::Event{row, s.tries, c.parts, s.part, s.state, s.code,
                                                           QStringLiteral("S%1").arg(s.part), c.receipt});
            written << (a ? QStringLiteral("%1/%2").arg(a->state).arg(a->errorCode) : QStringLiteral("-"));
            if (!t.awaitsEvents(row))
                t.forget(row);
        }
        EXPECT_EQ(written.join(QLatin1Char(' ')).toStdString(), c.written);
        EXPECT_FALSE(t.contains(row)); // nothing more can come
    }
}

} // namespace
