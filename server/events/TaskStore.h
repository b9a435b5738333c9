#pragma once

#include "common/ErrorRecord.h"
#include "server/events/TaskForm.h"

#include <QString>

// save_data: the task row, its conditions with their In-values, its
// recipients, the POS registration and stores, and the recurrence hand-over,
// all in one transaction, so a failed save leaves the stored task as it was.
class TaskStore
{
public:
    struct Saved {
        bool ok = false;
        qint32 CODE = 0;
        QString SavedNodeKey; // "RT" and CODE, once saved
        ErrorRecord error;
    };

    static inline const QString ErrorText = QStringLiteral("Error while saving Task. Sub : save_data()");
    static inline const QString FailedWarning =
        QStringLiteral("The Task could not be saved. Please see the log for details.");

    TaskStore(QString connectionString, QString dbType);

    Saved save(const TaskForm &form, const QString &scheduleText) const;
    // Whether a task of any event has the name (trimmed and upper-cased).
    bool nameInUse(const QString &upperName) const;

private:
    QString m_connectionString;
    QString m_dbType;
};
