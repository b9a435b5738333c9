#include "server/console/SortToggle.h"

#include "common/ErrorRecord.h"

SortToggle SortToggle::after(int clickedColumn, const QString &headerTag, Qt::SortOrder current)
{
    SortToggle t;
    const QString tag = headerTag.trimmed();
    if (tag.isEmpty()) {
        t.column = clickedColumn;
    } else {
        bool ok = false;
        t.column = tag.toInt(&ok) - 1;
        if (!ok)
            throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("SortToggle"));
    }
    const bool nowDescending = current == Qt::AscendingOrder;
    t.order = nowDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    t.headerImage = nowDescending ? 2 : 1;
    return t;
}
