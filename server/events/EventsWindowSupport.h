#pragma once

#include "platform/db/DbResultSet.h"
#include "server/editing/EditorSupport.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QWidget;

// What the alert task windows add to the editors' shared support: their
// error-block texts, read-only grids filled from result sets, locked boxes
// and the OK/Cancel row.
namespace EventsWindowSupport {

using EditorSupport::trapped;
using EditorSupport::twips;
using EditorSupport::Question;
using EditorSupport::Warning;
using EditorSupport::Yes;
using EditorSupport::YesNo;

// The error block "Error occured. Sub: <sub>, Module: <module>".
QString subText(const QString &sub, const QString &module);

// Rows into a read-only grid from `firstColumn` on, the field names as headers.
void fillGrid(QTableWidget &grid, DbResultSet rows, int firstColumn = 0);
// A read-only box in the button face.
void lock(QWidget &box);
// "&OK" (the default button) and "&Cancel" at the right of a row.
QHBoxLayout *okCancel(QDialog &dialog, QPushButton *&cmdOK, QPushButton *&cmdCancel);

} // namespace EventsWindowSupport
