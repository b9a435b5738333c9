#include "common/LogDate.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(LogDate, FormatsLocalDateAndTimeAlwaysWithTheTime)
{
    struct Case {
        QDate date;
        QTime time;
        const char *expected;
    };
    const Case cases[] = {
        {{2024, 1, 5}, {7, 8, 9}, "2024-01-05 07:08:09"},
        {{2024, 1, 5}, {0, 0, 0}, "2024-01-05 00:00:00"}, // midnight keeps its time
        {{1999, 12, 31}, {23, 59, 59}, "1999-12-31 23:59:59"}, // 24-hour clock
        {{2024, 2, 29}, {12, 0, 0, 999}, "2024-02-29 12:00:00"}, // milliseconds cut, not rounded
    };
    for (const Case &c : cases)
        EXPECT_EQ(logDateTime(QDateTime(c.date, c.time)), QLatin1String(c.expected)) << c.expected;
}

TEST(LogDate, ConvertsOtherTimeSpecsToLocalTime)
{
    const QDateTime local(QDate(2023, 7, 14), QTime(15, 30, 0));
    EXPECT_EQ(logDateTime(local.toUTC()), QStringLiteral("2023-07-14 15:30:00"));
    EXPECT_EQ(logDateTime(local.toTimeZone(QTimeZone("Asia/Tokyo"))), QStringLiteral("2023-07-14 15:30:00"));
}

TEST(LogDate, DigitsDoNotFollowTheDefaultLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString text = logDateTime(QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)));
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("2024-03-04 05:06:07"));
}

TEST(LogDate, DefaultIsNow)
{
    QDateTime before = QDateTime::currentDateTime();
    before.setTime(QTime(before.time().hour(), before.time().minute(), before.time().second()));
    const QString text = logDateTime();
    const QDateTime after = QDateTime::currentDateTime();

    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(parsed.isValid()) << text.toStdString();
    EXPECT_LE(before, parsed);
    EXPECT_LE(parsed, after);
}
