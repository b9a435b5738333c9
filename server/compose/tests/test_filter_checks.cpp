#include "server/compose/FilterChecks.h"

#include <gtest/gtest.h>

using Focus = FilterChecks::Focus;
using Inputs = FilterChecks::Inputs;

namespace {

Inputs ready()
{
    Inputs in;
    in.userItems = 2;
    in.accountItems = 2;
    in.fromDate = QDate(2024, 3, 1);
    in.toDate = QDate(2024, 3, 2);
    return in;
}

} // namespace

TEST(FilterChecks, ChecksInOrderWithTextsAndFocus)
{
    const QString singleDay = QStringLiteral(
        "You have selected to view the report for a single day. In such case 'To Time' cannot be less than 'From Time'");
    struct Case {
        const char *name;
        Inputs in;
        const char *message; // empty: passes
        Focus focus;
    };
    QList<Case> cases;
    {
        Inputs in = ready();
        in.userItems = 0;
        in.accountItems = 0;
        cases.append({"no users first", in, "No Users are defined. Cannot run Report.", Focus::None});
        in.userItems = 1;
        cases.append({"no connections", in, "No Connections are defined. Cannot run Report.", Focus::None});
    }
    {
        Inputs in = ready();
        in.toDate = QDate(2024, 2, 29);
        in.fromNumbers = ",,"; // later checks wait
        cases.append({"to before from", in, "To Date cannot be less than From Date.", Focus::ToDate});
        in.toDate = in.fromDate;
        in.fromTime = QTime(8, 0);
        cases.append({"single day, from time, no to time", in, "", Focus::ToTime});
        in.toTime = QTime(7, 59, 59);
        cases.append({"single day, to time earlier", in, "", Focus::ToTime});
    }
    {
        Inputs in = ready();
        in.toDate.reset(); // one side open: no order check
        in.fromTime = QTime(23, 0);
        cases.append({"from date only", in, nullptr, Focus::None});
        in = ready();
        in.fromDate = in.toDate;
        in.fromTime = QTime(8, 0);
        in.toTime = QTime(8, 0);
        cases.append({"single day, equal times", in, nullptr, Focus::None});
    }
    {
        Inputs in = ready();
        in.userChoice = 1;
        in.accountChoice = 1;
        cases.append({"selective users, none ticked", in,
                      "You have selected to run the Report for selective users. Please select some users to proceed. "
                      "To run the Report for all users select the 'All Users' option.",
                      Focus::lvwUsers});
        in.tickedUsers = 1;
        cases.append({"selective connections, none ticked", in,
                      "You have selected to run the Report for selective accounts. Please select some Connections to "
                      "proceed. To run the Report for all Connections select the 'All Accounts' option.",
                      Focus::lvwAccounts});
    }
    for (const char *numbers : {",,", "123,", ",123", "123, ,456", " "}) {
        Inputs in = ready();
        in.fromNumbers = numbers;
        cases.append({"bad from numbers", in, "Invalid entry in 'From Numbers Filter'.", Focus::None});
        in.fromNumbers = "1";
        in.toNumbers = numbers;
        cases.append({"bad to numbers", in, "Invalid entry in 'To Numbers Filter'.", Focus::None});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = FilterChecks::ValidateFilter(c.in);
        if (!c.message) {
            EXPECT_TRUE(out.ok) << out.message.toStdString();
            continue;
        }
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, *c.message ? QString::fromLatin1(c.message) : singleDay);
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST(FilterChecks, PassedTextsAndPieces)
{
    Inputs in = ready();
    in.fromTime = QTime(8, 0);
    in.toTime = QTime(17, 30);
    in.fromNumbers = "123, 456";
    auto out = FilterChecks::ValidateFilter(in);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.fromDate, QStringLiteral("20240301"));
    EXPECT_EQ(out.toDate, QStringLiteral("20240302"));
    EXPECT_EQ(out.fromTime, QStringLiteral("08:00:00"));
    EXPECT_EQ(out.toTime, QStringLiteral("17:30:00"));
    EXPECT_EQ(out.senders, (QStringList{"123", " 456"}));
    EXPECT_TRUE(out.recipients.isEmpty());

    in.fromDate.reset(); // a time without its date is not passed
    in.toDate.reset();
    out = FilterChecks::ValidateFilter(in);
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.fromDate.isEmpty() && out.fromTime.isEmpty() && out.toDate.isEmpty() && out.toTime.isEmpty());

    EXPECT_EQ(FilterChecks::FormatPickerDate(QDate(987, 1, 5)), QStringLiteral("9870105"));
    EXPECT_EQ(FilterChecks::FormatPickerTime(QTime(0, 5, 9)), QStringLiteral("00:05:09"));
}

TEST(FilterChecks, LastPeriod)
{
    using Period = FilterChecks::Period;
    const QDate march31(2024, 3, 31);
    const struct {
        const char *count;
        int unit;
        std::optional<Period> period;
    } cases[] = {
        {"1", FilterChecks::Months, Period{QDate(2024, 2, 29), march31}},
        {"13", FilterChecks::Months, Period{QDate(2023, 2, 28), march31}},
        {"2", FilterChecks::Weeks, Period{QDate(2024, 3, 17), march31}},
        {"31", FilterChecks::Days, Period{QDate(2024, 2, 29), march31}},
        {"0", FilterChecks::Days, Period{march31, march31}},
        {"", FilterChecks::Days, std::nullopt},
        {"abc", FilterChecks::Weeks, std::nullopt},
        {"-1", FilterChecks::Days, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FilterChecks::ApplyLastPeriod(march31, QString::fromLatin1(c.count), c.unit), c.period)
            << c.count << " unit " << c.unit;
}
