#include "workers/common/UserNotification.h"

#include <gtest/gtest.h>

namespace {

using Kind = UserNotification::Kind;

TEST(UserNotification, Text)
{
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 0));
    EXPECT_EQ(UserNotification::text(Kind::Delivered, QStringLiteral("1234"), when),
              QStringLiteral("type:NOTIFY_DELIVERED message:1234 date:07/03/2026 time:14:05:00"));
    EXPECT_EQ(UserNotification::text(Kind::Success, QStringLiteral("1"), when),
              QStringLiteral("type:NOTIFY_SUCCESS message:1 date:07/03/2026 time:14:05:00"));
    EXPECT_EQ(UserNotification::text(Kind::Failure, QStringLiteral("99"), QDateTime(QDate(2026, 12, 31), QTime(0, 0, 9))),
              QStringLiteral("type:NOTIFY_FAILURE message:99 date:31/12/2026 time:00:00:09"));
}

TEST(UserNotification, SmppAndModemRules)
{
    struct Case {
        qint32 state, tries, noOfTry;
        std::optional<Kind> kind;
    };
    const Case smpp[] = {
        {3, 1, 3, Kind::Success}, {4, 1, 3, Kind::Delivered}, {2, 2, 3, std::nullopt}, {2, 3, 3, Kind::Failure},
        {2, 4, 3, Kind::Failure}, {1, 3, 3, std::nullopt}, {1, 1, 1, std::nullopt}, {5, 1, 1, std::nullopt},
        {9, 1, 1, std::nullopt}, {10, 1, 1, std::nullopt},
    };
    for (const Case &c : smpp)
        EXPECT_EQ(UserNotification::smppKind(c.state, c.tries, c.noOfTry), c.kind) << c.state << " " << c.tries;
    EXPECT_EQ(UserNotification::modemKind(true, 1, 3), Kind::Success);
    EXPECT_EQ(UserNotification::modemKind(false, 1, 2), std::nullopt);
    EXPECT_EQ(UserNotification::modemKind(false, 2, 2), Kind::Failure);
}

} // namespace
