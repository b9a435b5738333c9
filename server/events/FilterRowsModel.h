#pragma once

#include "server/events/FilterCondition.h"

#include <QAbstractTableModel>
#include <QList>

// The filter grid's rows: the task's conditions under the column keys of
// KVS$TASK_FILTER, "FIXED" first. Cells are found by key, never by position.
// The Seq. cell is read-only, since the In-values are tied to its number.
class FilterRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // The column of a key, -1 for none.
    static int column(const QString &key) { return int(FilterCondition::columnKeys().indexOf(key)); }
    // Keys of the columns the grid hides.
    static QStringList hiddenKeys();

    void setConditions(QList<FilterCondition> conditions);
    const QList<FilterCondition> &conditions() const { return m_rows; }
    const FilterCondition &condition(int row) const { return m_rows.at(row); }
    void setCell(int row, const QString &key, const QString &text);

    // A new condition at the end; its row.
    int addCondition();
    void removeCondition(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<FilterCondition> m_rows;
};
