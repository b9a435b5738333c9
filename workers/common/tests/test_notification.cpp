#include "workers/common/UserNotification.h"
#include "common/LocalClock.h"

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

TEST(LocalClock, TextsOfADateAndTheCurrentSecond)
{
    struct Case {
        QDateTime when;
        const char *date, *time, *dmy;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 3, 7), QTime(14, 5, 0)), "20260307", "14:05:00", "07/03/2026"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "19991231", "23:59:59", "31/12/1999"},
        {QDateTime(QDate(2030, 1, 1), QTime(0, 0, 9)), "20300101", "00:00:09", "01/01/2030"},
    };
    for (const Case &c : cases) {
        const LocalClock::Texts t = LocalClock::textsOf(c.when);
        EXPECT_EQ(t.date, QLatin1String(c.date));
        EXPECT_EQ(t.time, QLatin1String(c.time));
        EXPECT_EQ(t.dmy, QLatin1String(c.dmy));
        EXPECT_EQ(t.date, c.when.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(t.time, c.when.toString(QStringLiteral("HH:mm:ss")));
    }
    // The kept texts are those of the current second (read twice: once
    // converted, once kept), as is the notification without a time.
    for (int round = 0; round < 2; ++round) {
        const QDateTime before = QDateTime::currentDateTime();
        const LocalClock::Texts now = LocalClock::now();
        const QString note = UserNotification::text(Kind::Success, QStringLiteral("7"));
        const QDateTime after = QDateTime::currentDateTime();
        const LocalClock::Texts a = LocalClock::textsOf(before), b = LocalClock::textsOf(after);
        EXPECT_TRUE(now.time == a.time || now.time == b.time) << now.time.toStdString();
        EXPECT_TRUE(now.date == a.date || now.date == b.date);
        EXPECT_TRUE(note == UserNotification::text(Kind::Success, QStringLiteral("7"), before)
                    || note == UserNotification::text(Kind::Success, QStringLiteral("7"), after))
            << note.toStdString();
    }
}

} // namespace
