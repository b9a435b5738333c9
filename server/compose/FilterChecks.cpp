#include "server/compose/FilterChecks.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

FilterChecks::Outcome failure(const QString &message, FilterChecks::Focus focus = FilterChecks::Focus::None)
{
    FilterChecks::Outcome outcome;
    outcome.message = message;
    outcome.focus = focus;
    return outcome;
}

} // namespace

QString FilterChecks::FormatPickerDate(const QDate &date)
{
    return QString::number(date.year()) + twoDigits(date.month()) + twoDigits(date.day());
}

QString FilterChecks::FormatPickerTime(const QTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':')
           + twoDigits(time.second());
}

std::optional<QStringList> FilterChecks::numberPieces(const QString &text)
{
    if (text.isEmpty())
        return QStringList();
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        if (piece.trimmed().isEmpty())
            return std::nullopt;
    }
    return pieces;
}

std::optional<FilterChecks::Period> FilterChecks::ApplyLastPeriod(const QDate &today, const QString &countText,
                                                                  int unit)
{
    bool ok = false;
    const int count = countText.trimmed().toInt(&ok);
    if (!ok || count < 0)
        return std::nullopt;
    QDate from;
    switch (unit) {
    case Weeks:
        from = today.addDays(-7LL * count);
        break;
    case Months:
        from = today.addMonths(-count); // a missing day becomes the month's last
        break;
    default:
        from = today.addDays(-count);
        break;
    }
    return Period{from, today};
}

FilterChecks::Outcome FilterChecks::ValidateFilter(const Inputs &in)
{
    if (in.userItems == 0)
        return failure(QStringLiteral("No Users are defined. Cannot run Report."));
    if (in.accountItems == 0)
        return failure(QStringLiteral("No Connections are defined. Cannot run Report."));

    Outcome out;
    if (in.fromDate) {
        out.fromDate = FormatPickerDate(*in.fromDate);
        if (in.fromTime)
            out.fromTime = FormatPickerTime(*in.fromTime);
    }
    if (in.toDate) {
        out.toDate = FormatPickerDate(*in.toDate);
        if (in.toTime)
            out.toTime = FormatPickerTime(*in.toTime);
    }
    // compared as text: for these forms the order of time, an empty time first
    if (in.fromDate && in.toDate && out.toDate < out.fromDate)
        return failure(QStringLiteral("To Date cannot be less than From Date."), Focus::ToDate);
    if (in.fromDate && in.toDate && out.toDate == out.fromDate && out.toTime < out.fromTime)
        return failure(QStringLiteral("You have selected to view the report for a single day. "
                                      "In such case 'To Time' cannot be less than 'From Time'"),
                       Focus::ToTime);
    if (in.userChoice == 1 && in.tickedUsers == 0)
        return failure(QStringLiteral("You have selected to run the Report for selective users. "
                                      "Please select some users to proceed. To run the Report "
                                      "for all users select the 'All Users' option."),
                       Focus::lvwUsers);
    if (in.accountChoice == 1 && in.tickedAccounts == 0)
        return failure(QStringLiteral("You have selected to run the Report for selective accounts. "
                                      "Please select some Connections to proceed. To run the Report "
                                      "for all Connections select the 'All Accounts' option."),
                       Focus::lvwAccounts);
    const std::optional<QStringList> senders = numberPieces(in.fromNumbers);
    if (!senders)
        return failure(QStringLiteral("Invalid entry in 'From Numbers Filter'."));
    const std::optional<QStringList> recipients = numberPieces(in.toNumbers);
    if (!recipients)
        return failure(QStringLiteral("Invalid entry in 'To Numbers Filter'."));
    out.senders = *senders;
    out.recipients = *recipients;
    out.ok = true;
    return out;
}
