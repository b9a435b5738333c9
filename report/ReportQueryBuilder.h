#pragma once

#include "report/ReportCriteria.h"
#include "report/ReportQuery.h"

#include "common/DBType.h"

#include <QString>
#include <QVariantList>

// Turns the criteria into the listing, the count and the per-state count in
// the dialect of the server database. Every typed or picked value is bound;
// the same filter and values end all three statements.
class ReportQueryBuilder
{
public:
    static ReportQueries build(const ReportCriteria &criteria, const QString &dbType);

    // The listing's select text; empty for an unknown dialect.
    static QString selectText(bool incoming, DBType::Dialect dialect, bool showNames);
    // " WHERE " and the parts joined by " AND ", or empty; values in *values.
    static QString filter(const ReportCriteria &criteria, DBType::Dialect dialect, QVariantList *values);
};
