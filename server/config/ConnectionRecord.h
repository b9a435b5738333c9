#pragma once

#include "server/config/ConnectionForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class DbResultSet;

// An SMS_ACCOUNT row in the editor's terms: the row's columns into the form,
// and the form into the columns a save writes, in their order, for the
// chosen type only (the other types' columns keep their values).
class ConnectionRecord
{
public:
    using Columns = QList<QPair<QString, QVariant>>;

    static constexpr int GsmMessageLength = 150;

    // The current row into a copy of the initial form. A Null in a column
    // the editor takes as it is keeps the field's initial value and is
    // logged with table, id and column.
    static ConnectionForm fromRow(const DbResultSet &row);
    static Columns columns(const ConnectionForm &form);
    static QString typeLetter(int type); // "P", "S", "H"; "" for another number
};
