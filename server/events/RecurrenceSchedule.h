#pragma once

#include "common/ErrorRecord.h"
#include "server/events/OracleScheduler.h"
#include "server/events/RecurrenceForm.h"

#include <QString>

#include <optional>

// Turns the recurrence controls into a ScheduleString and a parsed rule back
// into the controls.
namespace RecurrenceSchedule {

struct Built {
    QString text;      // empty when the controls give no valid schedule
    QString warning;   // shown first, when not empty
    QString focus;     // control to focus with the warning
    bool failed = false; // the error block below is to be written
    ErrorRecord error;
    OracleScheduler scheduler; // the rule built last
};

inline const QString ErrorText = QStringLiteral("Error occured. Sub: GetTaskScheduleString, Module: frmRemoteEventTask");

Built GetTaskScheduleString(const RecurrenceForm &form);

// The form showing the rule over `loaded` (the load-time values); nullopt
// when a control would refuse one of its values (no such date or time).
std::optional<RecurrenceForm> ApplySchedule(const OracleScheduler &scheduler, const RecurrenceForm &loaded);

// "dd/mm/yyyy" with zero padding.
QString dateText(const QDate &date);

} // namespace RecurrenceSchedule
