#include "server/console/ConsolePlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsolePlacement, TheRestoredSizeIsThreeQuartersOfTheAvailableAreaCentredInIt)
{
    struct Case {
        QRect available;
        QRect restored;
    };
    const Case cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(240, 135, 1440, 810)},
        {QRect(0, 32, 1280, 992), QRect(160, 156, 960, 744)}, // a panel at the top
        {QRect(1920, 0, 800, 600), QRect(2020, 75, 600, 450)}, // a second screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConsolePlacement::restored(c.available), c.restored) << c.available.x() << ',' << c.available.y();
}

TEST(ConsolePlacement, TheAvailableAreaIsFilledInsideTheFrameOnlyWhenTheWindowStayedAtItsRestoredGeometry)
{
    const QRect available(0, 24, 1024, 744);
    const QRect restored = ConsolePlacement::restored(available);
    struct Case {
        const char *name;
        QRect client;
        QRect frame;
        std::optional<QRect> fill;
    };
    const Case cases[] = {
        {"no window manager, no frame", restored, restored, available},
        {"refused, with a frame", restored, restored.adjusted(-2, -20, 2, 2), available.adjusted(2, 20, -2, -2)},
        {"maximized", available.adjusted(0, 20, 0, 0), available, std::nullopt},
        {"moved elsewhere", restored.translated(10, 10), restored.translated(10, 10), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConsolePlacement::fillWhenRefused(available, c.client, c.frame, restored), c.fill);
    }
    // Without a restored geometry to compare with, nothing is decided.
    EXPECT_EQ(ConsolePlacement::fillWhenRefused(available, restored, restored, QRect()), std::nullopt);
}

} // namespace
