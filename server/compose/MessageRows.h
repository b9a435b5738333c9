#pragma once

#include "listing/RowSetModel.h"

#include <QSet>
#include <QSortFilterProxyModel>

// A clean-up grid's rows as the window shows them: over the listing's rows,
// without the ones deleted since it arrived, sorted with numbers compared as
// numbers (an id 10 after 9) and other texts without regard to case.
class MessageRows : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit MessageRows(RowSetModel &rows, QObject *parent = nullptr);

    RowSetModel &rows() const { return m_rows; }

    // The shown row's place in the listing.
    int listingRow(int row) const { return mapToSource(index(row, 0)).row(); }
    // The shown row's field of the column keyed `key`.
    QVariant value(int row, const QString &key) const;

    bool isMarked(int row) const { return m_rows.isMarked(listingRow(row)); }
    void setMarked(int row, bool marked) { m_rows.setMarked(listingRow(row), marked); }
    void toggleMark(int row) { setMarked(row, !isMarked(row)); }

    // Hides listing rows for good (until clear()).
    void remove(const QSet<int> &listingRows);
    // Drops the removals and the sort; the listing itself is cleared by its owner.
    void clear();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    RowSetModel &m_rows;
    QSet<int> m_removed;
};
