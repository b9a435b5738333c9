#pragma once

#include "server/events/TaskData.h"

#include <QDate>
#include <QString>

class IBaseData;

// populate_data without a screen: the seven queries in their order (a new
// task's use code 0), then the event, task, conditions, recipients,
// schedule, tabs and POS stores.
class TaskLoader
{
public:
    static inline const QString ErrorText =
        QStringLiteral("Error occured while loading task data. Sub: populate_data, Module: frmRemoteEventTask");
    static inline const QString ScheduleWarning =
        QStringLiteral("Some errors were encountered while loading the Task Schedule. Please re-define the schedule "
                       "and save the Task.");

    TaskLoader(IBaseData &data, QString connectionString, QString dbType);

    TaskData load(const QString &eventCode, const QString &taskCode, const QDate &today) const;

private:
    void run(TaskData &data, const QString &eventCode, const QString &taskCode) const;

    IBaseData &m_data;
    QString m_connectionString;
    QString m_dbType;
};
