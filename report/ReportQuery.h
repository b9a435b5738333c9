#pragma once

#include <QString>
#include <QVariantList>

// One statement of a report: its text with "?" where a value goes, and the
// values bound in order.
struct ReportQuery {
    QString sql;
    QVariantList values;

    bool operator==(const ReportQuery &) const = default;
};

// The three statements of a run and its direction, as the result window takes them.
struct ReportQueries {
    ReportQuery ReportSQL;
    ReportQuery ReportSQLCount;
    ReportQuery SqlStatusCount; // outgoing reports only
    bool ReportIncoming = false;
};
