#include "server/events/OracleScheduler.h"

#include <gtest/gtest.h>

namespace {

struct Members {
    qint32 frequency, interval;
    QString byDay;
    qint16 hour, minute, second;
    QString start;
    qint32 endType;
    QString endValue;
};

void expectMembers(const OracleScheduler &s, const Members &m)
{
    EXPECT_EQ(s.Frequency(), m.frequency);
    EXPECT_EQ(s.Interval(), m.interval);
    EXPECT_EQ(s.ByDay(), m.byDay);
    EXPECT_EQ(s.ByHour(), m.hour);
    EXPECT_EQ(s.ByMinute(), m.minute);
    EXPECT_EQ(s.BySecond(), m.second);
    EXPECT_EQ(s.StartDate(), m.start);
    EXPECT_EQ(s.EndType(), m.endType);
    EXPECT_EQ(s.EndValue(), m.endValue);
}

} // namespace

TEST(OracleScheduler, NewObjectBuildsNineEmptyItems)
{
    EXPECT_EQ(OracleScheduler().BuildString(),
              "START=;FREQ=;INTERVAL=0;BYDAY=;BYHOUR=0;BYMINUTE=0;BYSECOND=0;ENDTYPE=0;ENDVALUE=;");
}

TEST(OracleScheduler, FrequencyOutsideTheThreeKeepsTheWord)
{
    OracleScheduler s;
    s.setFrequency(2);
    s.setFrequency(4);
    EXPECT_EQ(s.Frequency(), 4);
    EXPECT_TRUE(s.BuildString().contains(";FREQ=DAILY;"));
}

TEST(OracleScheduler, TheThreeRulesBuildAndParseBack)
{
    struct Case {
        Members m;
        const char *text;
    };
    const Case cases[] = {
        {{1, 6, "", 0, 0, 0, "05/03/2024", 1, ""},
         "START=05/03/2024;FREQ=HOURLY;INTERVAL=6;BYDAY=;BYHOUR=0;BYMINUTE=0;BYSECOND=0;ENDTYPE=1;ENDVALUE=;"},
        {{3, 1, "MON,WED", 21, 0, 0, "05/03/2024", 2, "10"},
         "START=05/03/2024;FREQ=WEEKLY;INTERVAL=1;BYDAY=MON,WED;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=2;ENDVALUE=10;"},
        {{2, 1, "", 9, 30, 0, "01/04/2024", 3, "31/12/2024"},
         "START=01/04/2024;FREQ=DAILY;INTERVAL=1;BYDAY=;BYHOUR=9;BYMINUTE=30;BYSECOND=0;ENDTYPE=3;"
         "ENDVALUE=31/12/2024;"},
    };
    for (const Case &c : cases) {
        OracleScheduler s;
        s.setFrequency(c.m.frequency);
        s.setInterval(c.m.interval);
        s.setByDay(c.m.byDay);
        s.setByHour(c.m.hour);
        s.setByMinute(c.m.minute);
        s.setBySecond(c.m.second);
        s.setStartDate(c.m.start);
        s.setEndType(c.m.endType);
        s.setEndValue(c.m.endValue);
        EXPECT_EQ(s.BuildString(), c.text);

        OracleScheduler back;
        EXPECT_FALSE(back.Parse(QString::fromLatin1(c.text)));
        expectMembers(back, c.m);
        EXPECT_EQ(back.BuildString(), c.text);
    }
}

TEST(OracleScheduler, ParseReadsEachValueByItsRule)
{
    struct Case {
        const char *text;
        bool error;
        Members expected;
    };
    // Every case starts from a daily rule, so unchanged members show.
    const char *base = "START=01/01/2024;FREQ=DAILY;INTERVAL=7;BYDAY=MON;BYHOUR=1;BYMINUTE=2;BYSECOND=3;ENDTYPE=2;ENDVALUE=5;";
    const Members b{2, 7, "MON", 1, 2, 3, "01/01/2024", 2, "5"};
    auto with = [&](auto change) { Members m = b; change(m); return m; };
    const Case cases[] = {
        {"freq=hourly", false, with([](Members &m) { m.frequency = 1; })},
        {"FREQ= hourly", false, b},
        {" interval = 6 ", false, with([](Members &m) { m.interval = 6; })},
        {"INTERVAL=abc", false, with([](Members &m) { m.interval = 0; })},
        {"INTERVAL=", false, with([](Members &m) { m.interval = 0; })},
        {"INTERVAL=2.5", false, with([](Members &m) { m.interval = 2; })},
        {"INTERVAL=3.5", false, with([](Members &m) { m.interval = 4; })},
        {"INTERVAL=1 2", false, with([](Members &m) { m.interval = 12; })},
        {"INTERVAL=2147483648", true, b},
        {"BYMINUTE=9;BYHOUR=99999;BYSECOND=8", true, with([](Members &m) { m.minute = 9; })},
        {"BYHOUR=-32769", true, b},
        {"BYHOUR=25", false, with([](Members &m) { m.hour = 25; })},
        {"INTERVAL=4;oops;BYHOUR=5", true, with([](Members &m) { m.interval = 4; })},
        {"ENDTYPE=4", false, b},
        {"ENDTYPE=3", false, with([](Members &m) { m.endType = 3; })},
        {"ENDTYPE=x", true, b},
        {"ENDTYPE=", true, b},
        {"", false, b},
        {";;  ;", false, b},
        {"BYDAY=tue;START=x 1;ENDVALUE=a=b", false,
         with([](Members &m) { m.byDay = "TUE"; m.start = "X 1"; m.endValue = "A=B"; })},
        {"COLOUR=RED;INTERVAL=3;INTERVAL=9", false, with([](Members &m) { m.interval = 9; })},
        {"BYDAY=MON, WED", false, with([](Members &m) { m.byDay = "MON, WED"; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        OracleScheduler s;
        ASSERT_FALSE(s.Parse(QString::fromLatin1(base)));
        EXPECT_EQ(s.Parse(QString::fromLatin1(c.text)), c.error);
        expectMembers(s, c.expected);
    }
}

TEST(OracleScheduler, FrequencyWithLeadingBlankIsNoErrorAndKeepsNothingNew)
{
    OracleScheduler s;
    EXPECT_FALSE(s.Parse(QStringLiteral("FREQ= daily")));
    EXPECT_EQ(s.Frequency(), 0);
    EXPECT_TRUE(s.BuildString().contains(";FREQ=;"));
}
