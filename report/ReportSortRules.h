#pragma once

#include <QString>

// How the result grid orders the texts of a column; each gives <0, 0 or >0.
namespace ReportSortRules {

// Numbers by value, then "dd/MM/yyyy HH:mm:ss" dates by time, then other
// texts without regard to case: what a caption click on a column sorts by.
int generic(const QString &a, const QString &b);

// The recipient column: numbers of digits only first, in numeric order of
// any length (by length, then text), then every other text in text order.
int numbersFirst(const QString &a, const QString &b);

} // namespace ReportSortRules

// The result grid's sort: the column key and the order (1 ascending, 2
// descending) it was sorted by last.
struct ReportSort {
    QString CurrentSortKey;
    int CurrentSortOrder = 1;

    // Takes a caption click on the column keyed `key` with the order the grid
    // proposes; the column just sorted in that same order is reversed.
    int take(const QString &key, int proposedOrder)
    {
        if (key == CurrentSortKey && proposedOrder == CurrentSortOrder)
            proposedOrder = proposedOrder == 1 ? 2 : 1;
        CurrentSortKey = key;
        CurrentSortOrder = proposedOrder;
        return proposedOrder;
    }
};
