#pragma once

#include "listing/RowSetModel.h"

#include <QList>

// The result grid's columns for each direction: listing field n in column n,
// keyed, captioned, sized in twips, the hidden ones hidden; and the widths
// that "&Reset Column Widths" sets again.
class ReportLayout
{
public:
    static constexpr int TwipsPerPixel = 15;

    static QList<RowSetModel::Column> columns(bool incoming);
    // Per column, the width to set again in twips; 0 leaves it as it is.
    static QList<int> resetWidths(bool incoming);
};
