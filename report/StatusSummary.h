#pragma once

#include "platform/db/DbResultSet.h"

#include <QString>
#include <QtGlobal>

// The result window's five counters.
struct StatusCounters {
    qint32 TotalCount = 0;
    qint32 SuccessfulCount = 0;
    qint32 FailedCount = 0;
    qint32 UnsentCount = 0;
    qint32 AckPendingCount = 0;
};

// The per-state count of a report and the summary line built from it.
class StatusSummary
{
public:
    // Sets the four state counters from the rows of the per-state count
    // (state, count); states 5 and above count in the total only. True when
    // a row of failed messages came.
    static bool takeStatusRows(StatusCounters &counters, DbResultSet rows);

    // The outgoing summary line.
    static QString text(const StatusCounters &counters);
    // The incoming one: "Total : " and the number.
    static QString incomingText(qint32 total);
};
