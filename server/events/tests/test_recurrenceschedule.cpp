#include "server/events/RecurrenceSchedule.h"

#include <gtest/gtest.h>

namespace {

const QDate Start(2024, 3, 5);

RecurrenceForm form(int pattern)
{
    RecurrenceForm f = RecurrenceForm::defaults(Start);
    f.pattern = pattern;
    return f;
}

} // namespace

TEST(RecurrenceSchedule, DefaultsAreHourlyAtNineInTheEveningWithoutEnd)
{
    const RecurrenceForm f = RecurrenceForm::defaults(Start);
    EXPECT_EQ(f.pattern, RecurrenceForm::Hourly);
    EXPECT_EQ(f.hourlyInterval, "1");
    EXPECT_EQ(f.dailyTime, QTime(21, 0, 0));
    EXPECT_EQ(f.weeklyTime, QTime(21, 0, 0));
    EXPECT_EQ(f.range, RecurrenceForm::NoEndDate);
    EXPECT_EQ(f.endAfter, "10");
    EXPECT_EQ(f.endBy, QDate(2024, 4, 4));
}

TEST(RecurrenceSchedule, HourlyIntervalOutsideOneToTwentyThreeWarns)
{
    for (const char *interval : {"0", "24", "99"}) {
        RecurrenceForm f = form(RecurrenceForm::Hourly);
        f.hourlyInterval = QString::fromLatin1(interval);
        const auto built = RecurrenceSchedule::GetTaskScheduleString(f);
        EXPECT_EQ(built.text, "") << interval;
        EXPECT_EQ(built.warning, "Hourly interval must be between 1 and 23.");
        EXPECT_EQ(built.focus, "txtPatternHourlyInterval");
        EXPECT_FALSE(built.failed);
    }
    RecurrenceForm empty = form(RecurrenceForm::Hourly);
    empty.hourlyInterval.clear();
    const auto built = RecurrenceSchedule::GetTaskScheduleString(empty);
    EXPECT_EQ(built.text, "");
    EXPECT_EQ(built.warning, "");
    EXPECT_TRUE(built.failed);
}

TEST(RecurrenceSchedule, ControlsBuildTheStoredText)
{
    struct Case {
        const char *name;
        RecurrenceForm form;
        const char *text;
    };
    RecurrenceForm hourly = form(RecurrenceForm::Hourly);
    hourly.hourlyInterval = "6";
    RecurrenceForm daily = form(RecurrenceForm::Daily);
    daily.dailyTime = QTime(9, 5, 7);
    RecurrenceForm weekly = form(RecurrenceForm::Weekly);
    weekly.days[RecurrenceForm::Sunday] = weekly.days[RecurrenceForm::Monday] = true;
    weekly.range = RecurrenceForm::EndAfter;
    weekly.endAfter = "ab";
    RecurrenceForm noDay = form(RecurrenceForm::Weekly);
    noDay.range = RecurrenceForm::EndAfter;
    noDay.endAfter = "";
    RecurrenceForm endBefore = form(RecurrenceForm::Daily);
    endBefore.range = RecurrenceForm::EndBy;
    endBefore.endBy = QDate(2024, 1, 2);
    const Case cases[] = {
        {"hourly", hourly,
         "START=05/03/2024;FREQ=HOURLY;INTERVAL=6;BYDAY=;BYHOUR=0;BYMINUTE=0;BYSECOND=0;ENDTYPE=1;ENDVALUE=;"},
        {"daily", daily,
         "START=05/03/2024;FREQ=DAILY;INTERVAL=1;BYDAY=;BYHOUR=9;BYMINUTE=5;BYSECOND=7;ENDTYPE=1;ENDVALUE=;"},
        {"weekly", weekly,
         "START=05/03/2024;FREQ=WEEKLY;INTERVAL=1;BYDAY=MON,SUN;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=2;ENDVALUE=ab;"},
        {"no day", noDay,
         "START=05/03/2024;FREQ=WEEKLY;INTERVAL=1;BYDAY=;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=2;ENDVALUE=;"},
        {"end before start", endBefore,
         "START=05/03/2024;FREQ=DAILY;INTERVAL=1;BYDAY=;BYHOUR=21;BYMINUTE=0;BYSECOND=0;ENDTYPE=3;"
         "ENDVALUE=02/01/2024;"},
    };
    for (const Case &c : cases) {
        const auto built = RecurrenceSchedule::GetTaskScheduleString(c.form);
        EXPECT_EQ(built.text, c.text) << c.name;
        EXPECT_EQ(built.warning, "") << c.name;
    }
}

TEST(RecurrenceSchedule, StoredRuleComesBackIntoTheControls)
{
    const RecurrenceForm loaded = RecurrenceForm::defaults(QDate(2026, 1, 1));
    struct Case {
        const char *text;
        bool showable;
        std::function<void(const RecurrenceForm &)> check;
    };
    const Case cases[] = {
        {"START=05/03/2024;FREQ=HOURLY;INTERVAL=30;ENDTYPE=1;ENDVALUE=;", true,
         [](const RecurrenceForm &f) {
             EXPECT_EQ(f.pattern, RecurrenceForm::Hourly);
             EXPECT_EQ(f.hourlyInterval, "1");
             EXPECT_EQ(f.startDate, QDate(2024, 3, 5));
         }},
        {"START=05/03/2024;FREQ=WEEKLY;BYDAY=mon,wed;BYHOUR=8;BYMINUTE=15;BYSECOND=0;ENDTYPE=2;ENDVALUE=7;", true,
         [](const RecurrenceForm &f) {
             EXPECT_EQ(f.pattern, RecurrenceForm::Weekly);
             EXPECT_TRUE(f.days[RecurrenceForm::Monday]);
             EXPECT_TRUE(f.days[RecurrenceForm::Wednesday]);
             EXPECT_EQ(f.weeklyTime, QTime(8, 15, 0));
             EXPECT_EQ(f.range, RecurrenceForm::EndAfter);
             EXPECT_EQ(f.endAfter, "7");
         }},
        {"START=05/03/2024;FREQ=WEEKLY;BYDAY=MON, WED;ENDTYPE=3;ENDVALUE=31/12/2024;", true,
         [](const RecurrenceForm &f) {
             EXPECT_TRUE(f.days[RecurrenceForm::Monday]);
             EXPECT_FALSE(f.days[RecurrenceForm::Wednesday]);
             EXPECT_EQ(f.range, RecurrenceForm::EndBy);
             EXPECT_EQ(f.endBy, QDate(2024, 12, 31));
         }},
        {"START=05/03/2024;FREQ=DAILY;BYHOUR=9;BYMINUTE=5;BYSECOND=7;ENDTYPE=1;", true,
         [](const RecurrenceForm &f) {
             EXPECT_EQ(f.pattern, RecurrenceForm::Daily);
             EXPECT_EQ(f.dailyTime, QTime(9, 5, 7));
         }},
        {"START=31/02/2024;FREQ=HOURLY;INTERVAL=2;ENDTYPE=1;", false, nullptr},
        {"START=;FREQ=HOURLY;INTERVAL=2;ENDTYPE=1;", false, nullptr},
        {"START=05/03/2024;FREQ=DAILY;BYHOUR=25;ENDTYPE=1;", false, nullptr},
        {"START=05/03/2024;FREQ=DAILY;BYHOUR=9;ENDTYPE=3;ENDVALUE=;", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        OracleScheduler s;
        ASSERT_FALSE(s.Parse(QString::fromLatin1(c.text)));
        const auto shown = RecurrenceSchedule::ApplySchedule(s, loaded);
        ASSERT_EQ(shown.has_value(), c.showable);
        if (shown)
            c.check(*shown);
    }
}
