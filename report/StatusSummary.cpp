#include "report/StatusSummary.h"

namespace {

const QString Gap(25, u' ');

} // namespace

bool StatusSummary::takeStatusRows(StatusCounters &counters, DbResultSet rows)
{
    counters.SuccessfulCount = counters.FailedCount = counters.UnsentCount = counters.AckPendingCount = 0;
    bool failed = false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        const qint32 count = rows.value(1).toInt();
        switch (rows.value(0).toInt()) {
        case 0:
            counters.UnsentCount = count;
            break;
        case 1:
            counters.AckPendingCount = count;
            break;
        case 2:
            counters.FailedCount = count;
            failed = true;
            break;
        case 3:
        case 4:
            counters.SuccessfulCount += count;
            break;
        default:
            break;
        }
    }
    return failed;
}

QString StatusSummary::text(const StatusCounters &c)
{
    return QStringLiteral("Total : ") + QString::number(c.TotalCount) + Gap + QStringLiteral("Successful : ")
        + QString::number(c.SuccessfulCount) + Gap + QStringLiteral("Failed : ") + QString::number(c.FailedCount)
        + Gap + QStringLiteral("Unsent : ") + QString::number(c.UnsentCount) + Gap + QStringLiteral("Ack Pending : ")
        + QString::number(c.AckPendingCount);
}

QString StatusSummary::incomingText(qint32 total)
{
    return QStringLiteral("Total : ") + QString::number(total);
}
