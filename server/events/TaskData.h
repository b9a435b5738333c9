#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbResultSet.h"
#include "server/events/FilterCondition.h"
#include "server/events/MultipleValueRows.h"
#include "server/events/PosStore.h"
#include "server/events/RecurrenceForm.h"
#include "server/events/TaskRecipient.h"

#include <QList>
#include <QString>

// What loading an alert task gives the editor, step by step; a failed load
// leaves the steps after the failure at their defaults.
struct TaskData {
    enum Step { Queries, EventFields, TaskFields, Filters, Recipients, Schedule, Tabs, Stores, Done };

    Step reached = Queries; // the first step not completed
    bool failed = false;
    ErrorRecord error;

    RecurrenceForm recurrence;
    bool scheduleWarning = false; // the stored schedule cannot be shown

    QString txtEventName;
    QString txtEventDescription;
    QString txtEventScheduleType;
    QString EventScheduleType;
    DbResultSet EventVariableRows;

    bool hasTask = false;
    QString txtTaskName;
    QString LoadedTaskName;
    bool chkTaskActive = false;
    QString rtAlertText; // as stored, CR LF line breaks
    QString ScheduleText;

    QList<FilterCondition> filters;
    MultipleValueRows multipleValues;
    QList<TaskRecipient> recipients;

    bool showRecurrenceTab = true;
    bool IsPOSTask = false;
    QList<PosStore> allStores;
    QList<PosStore> allocatedStores;
    QString AllocatedStoreCodes;

    // The lookup query of an event variable, by exact name ("" when none).
    QString lookupSql(const QString &variableName) const;
};
