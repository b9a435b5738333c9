#pragma once

#include "listing/RowSetModel.h"

#include <QList>

// The grid columns of the clean-up windows, keyed by position over the
// listings of their statements: column 0 the mark ("FIXED", no field), then
// one column a listing field in the listing's order.
class MessageColumns
{
public:
    static constexpr int OutgoingCount = 28;
    static constexpr int IncomingCount = 12;

    // The old-message clean-up, mark column shown.
    static QList<RowSetModel::Column> cleanup(bool incoming);
    // The deleted-data purge previews, mark column hidden.
    static QList<RowSetModel::Column> purge(bool incoming);
};
