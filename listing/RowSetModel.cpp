#include "listing/RowSetModel.h"

#include <algorithm>

RowSetModel::RowSetModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void RowSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int RowSetModel::columnOf(const QString &key) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).key == key)
            return i;
    }
    return -1;
}

QString RowSetModel::key(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).key : QString();
}

bool RowSetModel::isHidden(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns.at(column).hidden;
}

bool RowSetModel::isMarkColumn(int column) const
{
    return key(column) == QLatin1String(MarkKey);
}

void RowSetModel::setMarkCheckable(bool checkable)
{
    m_markCheckable = checkable;
    const int mark = columnOf(QString::fromLatin1(MarkKey));
    if (mark >= 0 && !m_rows.isEmpty())
        emit dataChanged(index(0, mark), index(int(m_rows.size()) - 1, mark));
}

bool RowSetModel::isMarked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).marked;
}

QString RowSetModel::markText(int row) const
{
    return isMarked(row) ? QString::fromLatin1(MarkedText) : QString();
}

void RowSetModel::setMarked(int row, bool marked)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).marked == marked)
        return;
    m_rows[row].marked = marked;
    const int mark = columnOf(QString::fromLatin1(MarkKey));
    if (mark >= 0)
        emit dataChanged(index(row, mark), index(row, mark));
}

void RowSetModel::setIconField(int field)
{
    m_iconField = field;
    if (!m_rows.isEmpty() && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_columns.size()) - 1), {RowIconRole});
}

void RowSetModel::appendRows(DbResultSet rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + rows.recordCount() - 1);
    m_rows.reserve(first + rows.recordCount());
    const int fields = rows.fieldCount();
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        Row row;
        row.fields.reserve(fields);
        for (int f = 0; f < fields; ++f)
            row.fields << rows.value(f);
        m_rows.append(std::move(row));
    }
    endInsertRows();
}

void RowSetModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void RowSetModel::appendRow(const QList<QVariant> &fields)
{
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(Row{fields, false});
    endInsertRows();
}

bool RowSetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

QVariant RowSetModel::fieldValue(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows.at(row).fields.size())
        return QVariant();
    return m_rows.at(row).fields.at(field);
}

void RowSetModel::setFieldValue(int row, int field, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows.at(row).fields.size())
        return;
    m_rows[row].fields[field] = value;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).field == field)
            emit dataChanged(index(row, column), index(row, column));
    }
}

QString RowSetModel::text(int row, int column) const
{
    if (isMarkColumn(column))
        return markText(row);
    if (column < 0 || column >= m_columns.size())
        return QString();
    const QVariant value = fieldValue(row, m_columns.at(column).field);
    return value.isNull() ? QString() : value.toString();
}

int RowSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // a check box shows the mark; its text would only repeat it
        if (isMarkColumn(column) && m_markCheckable)
            return QVariant();
        return text(row, column);
    case Qt::EditRole:
        return text(row, column);
    case Qt::CheckStateRole:
        if (isMarkColumn(column) && m_markCheckable)
            return isMarked(row) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const Qt::Alignment alignment = m_columns.at(column).alignment;
        return alignment ? QVariant(int(alignment)) : QVariant();
    }
    case RowIconRole:
        return m_iconField >= 0 ? fieldValue(row, m_iconField) : QVariant();
    default:
        return QVariant();
    }
}

bool RowSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !isMarkColumn(index.column()))
        return false;
    if (role == Qt::CheckStateRole && m_markCheckable) {
        setMarked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        setMarked(index.row(), value.toString() == QLatin1String(MarkedText));
        return true;
    }
    return false;
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_markCheckable && isMarkColumn(index.column()))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole && m_columns.at(section).alignment)
        return int(m_columns.at(section).alignment);
    return QVariant();
}

void RowSetModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> places(m_rows.size());
    for (int i = 0; i < places.size(); ++i)
        places[i] = i;
    QStringList texts;
    texts.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        texts << text(i, column);
    const auto compare = m_columns.at(column).compare;
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) {
        const int c = compare ? compare(texts.at(a), texts.at(b))
                              : QString::compare(texts.at(a), texts.at(b), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newPlace(m_rows.size());
    for (int i = 0; i < places.size(); ++i) {
        sorted << std::move(m_rows[places.at(i)]);
        newPlace[places.at(i)] = i;
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after << index(newPlace.at(old.row()), old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
