#pragma once

#include <QAbstractItemView>
#include <QHeaderView>

#include <algorithm>

// Widens the shown columns of a list or grid to their content and caption
// once a listing is complete. The widths set before are minimums; a hidden
// or zero-width column stays as it is, and the operator may narrow any
// column afterwards.
class ColumnFit
{
public:
    static void widen(QAbstractItemView &view, QHeaderView &header)
    {
        view.ensurePolished();
        for (int i = 0; i < header.count(); ++i) {
            if (header.isSectionHidden(i) || header.sectionSize(i) == 0)
                continue;
            const int wanted = std::max(view.sizeHintForColumn(i), header.sectionSizeHint(i));
            if (wanted <= header.sectionSize(i))
                continue;
            // A stretched last column would keep the view's width.
            if (header.stretchLastSection() && header.visualIndex(i) == header.count() - 1)
                header.setStretchLastSection(false);
            header.resizeSection(i, wanted);
        }
    }
};
