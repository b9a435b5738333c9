#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace impexp {

// One row of the column mapping: the source column as text ("0" the first
// field, "-1" or "" a free row) and the destination field name.
struct ColumnMappingRow {
    QString column;
    QString field;
    bool operator==(const ColumnMappingRow &) const = default;
};

using ColumnMappingRows = std::array<ColumnMappingRow, 21>;

// One row of the mapping dialog's grid: the chosen name and its position in
// the field list (-1 for none, "<ignore>" or an unknown text).
struct MappingChoice {
    QString field;
    int index = -1;
};

// The address book fields a source column can go to, and the rules of the
// mapping dialog, without the dialog.
namespace ColumnMapping {

// "<ignore>" and the 20 fields, in the field box's order (positions 0-20).
const QStringList &fieldList();

// Position 1-20 of a field name, compared exactly; -1 for anything else.
int FieldIndex(const QString &name);

// The field of the first row whose column is `column`; "" when none.
QString MappedFieldName(const ColumnMappingRows &mapping, int column);

// Rows 1-8 the first eight source columns, the rest unchanged.
void SetDefaultMapping(ColumnMappingRows &mapping);

// Every row "-1" and no field.
void Reset(ColumnMappingRows &mapping);

// True when some row names a field (not blank).
bool hasField(const ColumnMappingRows &mapping);

// The entry the text names in full, else the first that begins with it, case
// ignored; -1 when none (or the text is empty).
int prefixMatch(const QString &text);

// What a cell takes from the field box: the matched entry's own name, else
// the typed text, which the OK checks then refuse.
MappingChoice commitChoice(const QString &typed);

// The OK checks in order: the first failing message, "" when all pass.
QString check(const QList<MappingChoice> &rows);

// The grid rows as the mapping: rows in use first (source column r - 1),
// every later row empty.
ColumnMappingRows compact(const QList<MappingChoice> &rows);

} // namespace ColumnMapping

} // namespace impexp
