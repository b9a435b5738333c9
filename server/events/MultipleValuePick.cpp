#include "server/events/MultipleValuePick.h"

QList<bool> MultipleValuePick::ticks(const QStringList &lookupValues, const QList<MultipleValueRows::Row> &stored)
{
    QList<bool> ticked(lookupValues.size(), false);
    for (const MultipleValueRows::Row &row : stored) {
        for (qsizetype i = 0; i < lookupValues.size(); ++i) {
            if (lookupValues.at(i).compare(row.VALUE, Qt::CaseInsensitive) == 0) {
                ticked[i] = true;
                break;
            }
        }
    }
    return ticked;
}

void MultipleValuePick::apply(MultipleValueRows &rows, const QString &filterCode, qint32 seq,
                              const QString &eventVariable, const QStringList &lookupValues, const QList<bool> &ticked)
{
    rows.DeleteMultipleValues(seq);
    bool ok = false;
    const qint32 code = filterCode.trimmed().toInt(&ok);
    for (qsizetype i = 0; i < lookupValues.size() && i < ticked.size(); ++i) {
        if (ticked.at(i))
            rows.append({filterCode.isEmpty() || !ok ? -1 : code, seq, eventVariable, lookupValues.at(i)});
    }
}
