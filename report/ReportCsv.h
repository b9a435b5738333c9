#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One line of the report's CSV file: the cells of the shown columns in their
// order, a comma inside a cell written as a blank, then CR as a blank and LF
// removed; no quoting, no header, CR LF at the end, UTF-8 without a BOM.
class ReportCsv
{
public:
    // cells and hidden are in the columns' visual order; a hidden cell is skipped.
    static QString line(const QStringList &cells, const QList<bool> &hidden);
    // The line as the file holds it, with its line end.
    static QByteArray encoded(const QString &line);
};
