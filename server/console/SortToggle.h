#pragma once

#include <QString>
#include <Qt>

// A click on a list header: the column to sort by (the header's own, or the
// one its tag names, 1-based) and the current order reversed, with the mark
// the clicked header shows (1 ascending, 2 descending).
struct SortToggle {
    int column = 0;
    Qt::SortOrder order = Qt::AscendingOrder;
    int headerImage = 1;

    // A tag that is not a whole number throws ErrorException 13.
    static SortToggle after(int clickedColumn, const QString &headerTag, Qt::SortOrder current);
};
