#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <array>

// The recurrence tab's controls as plain values.
struct RecurrenceForm {
    enum Pattern { Hourly = 0, Daily = 1, Weekly = 2 };
    enum Range { NoEndDate = 0, EndAfter = 1, EndBy = 2 };
    // The day boxes in the form's order.
    enum Day { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

    int pattern = Hourly;
    QString hourlyInterval = QStringLiteral("1");
    QTime dailyTime{21, 0, 0};
    QTime weeklyTime{21, 0, 0};
    std::array<bool, 7> days{};
    QDate startDate;
    int range = NoEndDate;
    QString endAfter = QStringLiteral("10");
    QDate endBy;

    // The values the editor shows before a stored schedule is read.
    static RecurrenceForm defaults(const QDate &today)
    {
        RecurrenceForm form;
        form.startDate = today;
        form.endBy = today.addDays(30);
        return form;
    }
};
