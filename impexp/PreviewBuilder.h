#pragma once

#include "impexp/ColumnMapping.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace impexp {

// One record of the preview: keyed "CN" and its line number; fields[0] is the
// item's text, fields[n] its n-th sub-item.
struct PreviewRow {
    QString key;
    QStringList fields;
};

struct Preview {
    int columnCount = 0;
    QList<PreviewRow> rows;
    bool pastEnd = false; // the start row lies beyond the last line
};

// The preview of a source file: N columns from the start row's record, one
// row per line from there on, each cut or padded to N fields.
class PreviewBuilder
{
public:
    // afterLine is called with the count of lines read so far.
    static Preview build(const QStringList &lines, int startRow, QChar delimiter,
                         const std::function<void(int)> &afterLine = {});

    // The value of a field in a row by the mapping: the first row whose name,
    // trimmed and upper-cased, matches; "" when none or past the fields. A
    // value over 50 characters comes back trimmed and cut to 50.
    static QString GetColumnValue(const PreviewRow &row, const ColumnMappingRows &mapping, const QString &fieldName);
};

} // namespace impexp
