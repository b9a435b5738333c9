#pragma once

#include "common/ErrorRecord.h"
#include "server/events/TaskForm.h"

#include <QString>
#include <QStringList>

#include <functional>

// Data_Is_Valid: the six checks before a task is saved, in their order.
class TaskValidator
{
public:
    // True when a task of any event has the name (trimmed, upper-cased).
    using NameInUse = std::function<bool(const QString &upperName)>;

    struct Result {
        qint16 status = 0;     // 1 valid, 0 not
        QStringList warnings;  // shown in order (the schedule may add its own first)
        QString focus;         // control to focus last
        QString ScheduleText;  // set when status is 1
        bool failed = false;   // an error block with ErrorText is to be written
        ErrorRecord error;
        bool scheduleFailed = false; // the schedule's own error block is to be written
        ErrorRecord scheduleError;
    };

    static inline const QString ErrorText = QStringLiteral("Error occured. Sub: Data_Is_Valid, Module: frmRemoteEventTask");

    static Result Data_Is_Valid(const TaskForm &form, const NameInUse &nameInUse);
};
