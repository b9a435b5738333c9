#pragma once

#include "platform/db/DbResultSet.h"

#include <QString>

class QTableWidget;
class QWidget;

// What the alert task windows share: their boxes, the catch-all of every
// handler, and read-only grids filled from result sets.
namespace EventsWindowSupport {

constexpr int Warning = 48;
constexpr int Question = 36;
constexpr int YesNo = 4;
constexpr int Yes = 6;

constexpr int twips(int value) { return value / 15; }

// The error block "Error occured. Sub: <sub>, Module: <module>".
QString subText(const QString &sub, const QString &module);

// Runs the handler; any failure writes the error block with the text and
// gives false.
template <class F>
bool trapped(const QString &errorText, F &&body);
void logTrapped(const QString &errorText); // inside a catch block

// Rows into a read-only grid, one column per result field, the field
// names as headers.
void fillGrid(QTableWidget &grid, DbResultSet rows, int firstColumn = 0);
// Locked boxes show the button face.
void lock(QWidget &box);

} // namespace EventsWindowSupport

template <class F>
bool EventsWindowSupport::trapped(const QString &errorText, F &&body)
{
    try {
        body();
        return true;
    } catch (...) {
        logTrapped(errorText);
        return false;
    }
}
