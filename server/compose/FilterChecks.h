#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The old-message filter's checks and date helpers, apart from its window.
class FilterChecks
{
public:
    enum class Focus { None, ToDate, ToTime, lvwUsers, lvwAccounts };

    // What the window shows; a date or time is absent when its picker is
    // unchecked (a time also when it has no value).
    struct Inputs {
        int userItems = 0;
        int accountItems = 0;
        std::optional<QDate> fromDate;
        std::optional<QTime> fromTime;
        std::optional<QDate> toDate;
        std::optional<QTime> toTime;
        int userChoice = 0; // 0 all, 1 the ticked ones
        int tickedUsers = 0;
        int accountChoice = 0;
        int tickedAccounts = 0;
        QString fromNumbers;
        QString toNumbers;
    };

    // A failed check's warning and where the focus goes; on success the
    // texts and pieces handed to the statement builder.
    struct Outcome {
        bool ok = false;
        QString message;
        Focus focus = Focus::None;
        QString fromDate;
        QString toDate;
        QString fromTime;
        QString toTime;
        QStringList senders;
        QStringList recipients;
    };

    struct Period {
        QDate from;
        QDate to;
        bool operator==(const Period &) const = default;
    };

    enum Unit { Days = 0, Weeks = 1, Months = 2 };

    static Outcome ValidateFilter(const Inputs &inputs);

    // The pieces of a number box: split at every ","; none for an empty
    // text; nullopt when a piece is empty or only blanks.
    static std::optional<QStringList> numberPieces(const QString &text);

    // The last `countText` units up to today; nullopt (nothing changes) when
    // the count is not a whole number or is negative.
    static std::optional<Period> ApplyLastPeriod(const QDate &today, const QString &countText, int unit);

    static QString FormatPickerDate(const QDate &date); // "YYYYMMDD"
    static QString FormatPickerTime(const QTime &time); // "HH:MM:SS"
};
