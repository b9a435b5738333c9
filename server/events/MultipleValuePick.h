#pragma once

#include "server/events/MultipleValueRows.h"

#include <QList>
#include <QString>
#include <QStringList>

// The multi-value picker's rules over the lookup's first-column values.
namespace MultipleValuePick {

// For each lookup row, whether a stored value of the condition ticks it:
// each value ticks the first row that equals it ignoring case.
QList<bool> ticks(const QStringList &lookupValues, const QList<MultipleValueRows::Row> &stored);

// OK: the condition's values become the ticked rows' values, in row order.
void apply(MultipleValueRows &rows, const QString &filterCode, qint32 seq, const QString &eventVariable,
           const QStringList &lookupValues, const QList<bool> &ticked);

} // namespace MultipleValuePick
