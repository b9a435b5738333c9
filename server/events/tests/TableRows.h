#pragma once

#include "testing/db/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Each row of the query, its columns joined by "|", NULL written as "NULL".
inline QStringList tableRows(const TestDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = db.exec(sql, values);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}
