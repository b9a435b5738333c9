#include "report/ReportCriteria.h"

#include "util/TextReaders.h"

#include <cmath>

FilterCheck ValidateFilter(ReportCriteria &criteria, const FilterControls &controls)
{
    if (controls.userItems == 0)
        return {false, QStringLiteral("No Users are defined. Cannot run Report."), QString()};
    if (controls.accountItems == 0)
        return {false, QStringLiteral("No Accounts are defined. Cannot run Report."), QString()};

    criteria.FromDateText = controls.fromDate ? FormatPickerDate(*controls.fromDate) : QString();
    criteria.FromTimeText = controls.fromDate && controls.fromTime ? FormatPickerTime(*controls.fromTime) : QString();
    criteria.ToDateText = controls.toDate ? FormatPickerDate(*controls.toDate) : QString();
    criteria.ToTimeText = controls.toDate && controls.toTime ? FormatPickerTime(*controls.toTime) : QString();

    const bool bothDates = !criteria.FromDateText.isEmpty() && !criteria.ToDateText.isEmpty();
    if (bothDates && criteria.ToDateText < criteria.FromDateText)
        return {false, QStringLiteral("To Date cannot be less than From Date."), QStringLiteral("ToDate")};
    if (bothDates && criteria.ToDateText == criteria.FromDateText && criteria.ToTimeText < criteria.FromTimeText)
        return {false,
                QStringLiteral("You have selected to view the report for a single day. In such case 'To Time' "
                               "cannot be less than 'From Time'"),
                QStringLiteral("ToTime")};
    if (criteria.UserOption == 1 && controls.checkedUsers.isEmpty())
        return {false,
                QStringLiteral("You have selected to run the Report for selective users. Please select some users "
                               "to proceed. To run the Report for all users select the 'All Users' option."),
                QStringLiteral("lvwUsers")};
    if (criteria.AccountOption == 1 && controls.checkedAccounts.isEmpty())
        return {false,
                QStringLiteral("You have selected to run the Report for selective accounts. Please select some "
                               "accounts to proceed. To run the Report for all accounts select the 'All Accounts' "
                               "option."),
                QStringLiteral("lvwAccounts")};
    if (!splitNumberList(controls.fromNumbers, &criteria.FromNumbers))
        return {false, QStringLiteral("Invalid entry in 'From Numbers Filter'."), QString()};
    if (!splitNumberList(controls.toNumbers, &criteria.ToNumbers))
        return {false, QStringLiteral("Invalid entry in 'To Numbers Filter'."), QString()};
    criteria.checkedUsers = controls.checkedUsers;
    criteria.checkedAccounts = controls.checkedAccounts;
    return {};
}

bool splitNumberList(const QString &text, QStringList *entries)
{
    entries->clear();
    if (text.isEmpty())
        return true;
    const QStringList parts = text.split(u',');
    for (const QString &part : parts) {
        if (TextReaders::trimBlanks(part).isEmpty()) {
            entries->clear();
            return false;
        }
    }
    *entries = parts;
    return true;
}

std::optional<QDate> ApplyLastPeriod(const QDate &today, const QString &text, int unit)
{
    if (!TextReaders::readsAsNumber(text, false) || TextReaders::valLeading(text) < 0)
        return std::nullopt;
    const int count = int(std::floor(TextReaders::valLeading(text)));
    switch (unit) {
    case 1:
        return today.addDays(-7LL * count);
    case 2:
        return today.addMonths(-count);
    default:
        return today.addDays(-qint64(count));
    }
}

QString accountTypeText(const QString &type)
{
    if (type == u"P")
        return QStringLiteral("GSM");
    if (type == u"S")
        return QStringLiteral("SMPP");
    if (type == u"H")
        return QStringLiteral("HTTP");
    return QString();
}

QString FormatPickerDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString FormatPickerTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}
