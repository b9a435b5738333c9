#include "server/config/GrantLists.h"

#include <gtest/gtest.h>

TEST(GrantLists, TheSortToggleStartsDescendingAndFlipsOnEveryClick)
{
    GrantLists::Sort sort;
    sort.click(0);
    EXPECT_TRUE(sort.descending);
    sort.click(0);
    EXPECT_FALSE(sort.descending);
    sort.click(1);
    EXPECT_TRUE(sort.descending);
    EXPECT_EQ(sort.column, 1);
}

TEST(GrantLists, WideningAndNarrowingStepToTheirWidthsAndCentredPositions)
{
    GrantLists::SnapIn s = GrantLists::SnapIn::centred(28800);
    EXPECT_EQ(s.left, 8805);
    EXPECT_EQ(s.wideLeft, 7000);
    s.start();
    ASSERT_TRUE(s.widening);
    for (int i = 0; i < 37; ++i)
        ASSERT_TRUE(s.tick());
    EXPECT_EQ(s.width, 14890);
    EXPECT_EQ(s.left, 8805 - 37 * 50);
    EXPECT_FALSE(s.tick());
    EXPECT_EQ(s.width, 14800);
    EXPECT_EQ(s.left, 7000);

    s.start();
    ASSERT_FALSE(s.widening);
    for (int i = 0; i < 37; ++i)
        ASSERT_TRUE(s.tick());
    EXPECT_EQ(s.width, 11100);
    EXPECT_FALSE(s.tick());
    EXPECT_EQ(s.width, 11190);
    EXPECT_EQ(s.left, 8805);
}
