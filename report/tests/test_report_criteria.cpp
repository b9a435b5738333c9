#include "report/ReportCriteria.h"

#include <gtest/gtest.h>

namespace {

FilterControls twoOfEach()
{
    FilterControls c;
    c.userItems = 2;
    c.accountItems = 2;
    c.fromDate = c.toDate = QDate(2024, 1, 10);
    return c;
}

} // namespace

TEST(ValidateFilterTest, TheFirstFailingCheckGivesItsMessageAndFocus)
{
    const QString selectiveUsers = QStringLiteral(
        "You have selected to run the Report for selective users. Please select some users to proceed. To run the "
        "Report for all users select the 'All Users' option.");
    const QString selectiveAccounts = QStringLiteral(
        "You have selected to run the Report for selective accounts. Please select some accounts to proceed. To "
        "run the Report for all accounts select the 'All Accounts' option.");
    struct Case {
        const char *name;
        std::function<void(ReportCriteria &, FilterControls &)> set;
        QString message;
        QString focus;
    };
    const QList<Case> cases = {
        {"no users", [](auto &, auto &c) { c.userItems = 0; c.accountItems = 0; },
         QStringLiteral("No Users are defined. Cannot run Report."), QString()},
        {"no accounts", [](auto &, auto &c) { c.accountItems = 0; },
         QStringLiteral("No Accounts are defined. Cannot run Report."), QString()},
        {"To before From", [](auto &, auto &c) { c.toDate = QDate(2024, 1, 9); },
         QStringLiteral("To Date cannot be less than From Date."), QStringLiteral("ToDate")},
        {"same day, To time unset",
         [](auto &, auto &c) { c.fromTime = QTime(10, 0); },
         QStringLiteral("You have selected to view the report for a single day. In such case 'To Time' cannot be "
                        "less than 'From Time'"),
         QStringLiteral("ToTime")},
        {"same day, To time before From time",
         [](auto &, auto &c) { c.fromTime = QTime(10, 0); c.toTime = QTime(9, 59, 59); },
         QStringLiteral("You have selected to view the report for a single day. In such case 'To Time' cannot be "
                        "less than 'From Time'"),
         QStringLiteral("ToTime")},
        {"selective users, none checked", [](auto &r, auto &) { r.UserOption = 1; }, selectiveUsers,
         QStringLiteral("lvwUsers")},
        {"selective accounts, none checked", [](auto &r, auto &) { r.AccountOption = 1; }, selectiveAccounts,
         QStringLiteral("lvwAccounts")},
        {"two commas in a row", [](auto &, auto &c) { c.fromNumbers = QStringLiteral("123,,456"); },
         QStringLiteral("Invalid entry in 'From Numbers Filter'."), QString()},
        {"a blank entry", [](auto &, auto &c) { c.toNumbers = QStringLiteral("123, ,456"); },
         QStringLiteral("Invalid entry in 'To Numbers Filter'."), QString()},
        {"a trailing comma", [](auto &, auto &c) { c.toNumbers = QStringLiteral("123,"); },
         QStringLiteral("Invalid entry in 'To Numbers Filter'."), QString()},
    };
    for (const Case &t : cases) {
        ReportCriteria criteria;
        FilterControls controls = twoOfEach();
        t.set(criteria, controls);
        const FilterCheck check = ValidateFilter(criteria, controls);
        EXPECT_FALSE(check.ok) << t.name;
        EXPECT_EQ(check.message, t.message) << t.name;
        EXPECT_EQ(check.focus, t.focus) << t.name;
    }
}

TEST(ValidateFilterTest, StoresTheTextsAndTheEntriesAsTyped)
{
    ReportCriteria criteria;
    criteria.UserOption = 1;
    FilterControls controls = twoOfEach();
    controls.fromDate = QDate(2024, 3, 5);
    controls.fromTime = QTime(7, 5, 9);
    controls.toDate = QDate(2024, 3, 6);
    controls.toTime = std::nullopt;
    controls.checkedUsers = {2, 1};
    controls.fromNumbers = QStringLiteral("123, 456");
    controls.toNumbers = QString();

    ASSERT_TRUE(ValidateFilter(criteria, controls).ok);
    EXPECT_EQ(criteria.FromDateText, QStringLiteral("20240305"));
    EXPECT_EQ(criteria.FromTimeText, QStringLiteral("07:05:09"));
    EXPECT_EQ(criteria.ToDateText, QStringLiteral("20240306"));
    EXPECT_EQ(criteria.ToTimeText, QString());
    EXPECT_EQ(criteria.FromNumbers, (QStringList{QStringLiteral("123"), QStringLiteral(" 456")}));
    EXPECT_TRUE(criteria.ToNumbers.isEmpty());
    EXPECT_EQ(criteria.checkedUsers, (QList<qint32>{2, 1}));

    // a time without its date is not stored; a day's own times may be equal
    controls.fromDate = std::nullopt;
    controls.toDate = QDate(2024, 3, 6);
    controls.toTime = QTime(0, 0);
    ASSERT_TRUE(ValidateFilter(criteria, controls).ok);
    EXPECT_EQ(criteria.FromDateText, QString());
    EXPECT_EQ(criteria.FromTimeText, QString());
    EXPECT_EQ(criteria.ToTimeText, QStringLiteral("00:00:00"));
}

TEST(ApplyLastPeriodTest, DaysWeeksAndCalendarMonthsBackFromToday)
{
    struct Case {
        QDate today;
        const char *text;
        int unit;
        std::optional<QDate> from;
    };
    const Case cases[] = {
        {QDate(2024, 7, 31), "0", 0, QDate(2024, 7, 31)},
        {QDate(2024, 7, 31), "3", 0, QDate(2024, 7, 28)},
        {QDate(2024, 7, 31), "7", 1, QDate(2024, 6, 12)},  // 49 days
        {QDate(2024, 7, 31), "3", 2, QDate(2024, 4, 30)},  // April has no 31st
        {QDate(2024, 3, 31), "1", 2, QDate(2024, 2, 29)},  // leap year
        {QDate(2023, 3, 31), "1", 2, QDate(2023, 2, 28)},
        {QDate(2024, 1, 15), "12", 2, QDate(2023, 1, 15)},
        {QDate(2024, 7, 31), "", 0, std::nullopt},
        {QDate(2024, 7, 31), "x", 1, std::nullopt},
        {QDate(2024, 7, 31), "-1", 0, std::nullopt},
    };
    for (const Case &t : cases)
        EXPECT_EQ(ApplyLastPeriod(t.today, QString::fromLatin1(t.text), t.unit), t.from) << t.text << " " << t.unit;
}

TEST(AccountTypeTextTest, MapsTheThreeConnectionTypes)
{
    EXPECT_EQ(accountTypeText(QStringLiteral("P")), QStringLiteral("GSM"));
    EXPECT_EQ(accountTypeText(QStringLiteral("S")), QStringLiteral("SMPP"));
    EXPECT_EQ(accountTypeText(QStringLiteral("H")), QStringLiteral("HTTP"));
    EXPECT_EQ(accountTypeText(QStringLiteral("s")), QString());
    EXPECT_EQ(accountTypeText(QString()), QString());
}
