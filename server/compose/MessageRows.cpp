#include "server/compose/MessageRows.h"

MessageRows::MessageRows(RowSetModel &rows, QObject *parent) : QSortFilterProxyModel(parent), m_rows(rows)
{
    setSourceModel(&rows);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

QVariant MessageRows::value(int row, const QString &key) const
{
    const int column = m_rows.columnOf(key);
    if (column < 0)
        return QVariant();
    return m_rows.fieldValue(listingRow(row), m_rows.columns().at(column).field);
}

void MessageRows::remove(const QSet<int> &listingRows)
{
    m_removed.unite(listingRows);
    invalidateRowsFilter();
}

void MessageRows::clear()
{
    m_removed.clear();
    sort(-1);
    invalidateRowsFilter();
}

bool MessageRows::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return !m_removed.contains(sourceRow);
}

bool MessageRows::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString a = m_rows.text(left.row(), left.column());
    const QString b = m_rows.text(right.row(), right.column());
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x < y;
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
