#pragma once

#include "server/events/FilterCondition.h"
#include "server/events/MultipleValueRows.h"
#include "server/events/PosStore.h"
#include "server/events/RecurrenceForm.h"
#include "server/events/TaskRecipient.h"

#include <QList>
#include <QString>

// The alert task editor's input and window state, as the checks and the
// save read them.
struct TaskForm {
    QString EventCode;
    QString TaskCode; // blank for a new task
    QString txtTaskName;
    QString rtAlertText; // line breaks as CR LF
    bool chkTaskActive = false; // captioned "Disabled"
    QList<FilterCondition> filters;
    MultipleValueRows multipleValues;
    QList<TaskRecipient> recipients;
    RecurrenceForm recurrence;
    QList<PosStore> allocatedStores;

    QString LoadedTaskName;
    QString EventScheduleType;
    bool IsPOSTask = false;
    QString AllocatedStoreCodes;

    bool isNewTask() const { return TaskCode.trimmed().isEmpty(); }
};
