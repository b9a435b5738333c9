#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

#include <optional>

// What the criteria window hands the query builder: the options of its
// buttons, the texts ValidateFilter stores, and the checked list items.
struct ReportCriteria {
    bool incoming = false;
    int StateOption = 0;   // 0 All, 1 Successful, 2 Unsent, 3 Failed, 4 Ack. Pending
    int UserOption = 0;    // 0 all users, 1 the checked ones
    int AccountOption = 0; // 0 all connections, 1 the checked ones
    int PeriodUnit = 0;    // 0 days, 1 weeks, 2 months
    int dateType = 0;      // cboDateType: 0 creation, 1 scheduled, 2 send date
    QString FromDateText, FromTimeText, ToDateText, ToTimeText;
    QStringList FromNumbers, ToNumbers;
    QList<qint32> checkedUsers;    // ids of the checked user items, in list order
    QList<qint32> checkedAccounts; // ids of the checked connection items, in list order
    bool showNames = false;        // chkNames
    QString word;                  // txtCommand
    int searchWhere = 0;           // cmbSearchWhere: 0 at the beginning, 1 anywhere
};

// The state of the criteria controls that ValidateFilter reads.
struct FilterControls {
    int userItems = 0;
    int accountItems = 0;
    QList<qint32> checkedUsers;
    QList<qint32> checkedAccounts;
    std::optional<QDate> fromDate, toDate; // nullopt: unset by its check box
    std::optional<QTime> fromTime, toTime;
    QString fromNumbers, toNumbers;
};

// The outcome of ValidateFilter: the first failing check's message and the
// objectName of the control that takes the focus (empty for none).
struct FilterCheck {
    bool ok = true;
    QString message;
    QString focus;
};

// Runs the checks in order and stores the criteria texts and lists.
FilterCheck ValidateFilter(ReportCriteria &criteria, const FilterControls &controls);

// The entries of a comma-separated number box, each as typed; false when an
// entry is empty after trimming blanks. An empty box gives no entries.
bool splitNumberList(const QString &text, QStringList *entries);

// The From date that txtLast and the unit give, To being today; nullopt
// unless the text holds a number of at least 0. Months are calendar months,
// a missing day becoming the month's last.
std::optional<QDate> ApplyLastPeriod(const QDate &today, const QString &text, int unit);

// The connection list's type column: "P" "GSM", "S" "SMPP", "H" "HTTP", else "".
QString accountTypeText(const QString &type);

// "YYYYMMDD" and "HH:MM:SS", as the filter compares them.
QString FormatPickerDate(const QDate &date);
QString FormatPickerTime(const QTime &time);
