#include "server/events/FilterRowsModel.h"

QStringList FilterRowsModel::hiddenKeys()
{
    return {QStringLiteral("FIXED"), QStringLiteral("CODE"), QStringLiteral("KVS$TASKS_CODE"),
            QStringLiteral("MULTISELECT")};
}

void FilterRowsModel::setConditions(QList<FilterCondition> conditions)
{
    beginResetModel();
    m_rows = std::move(conditions);
    endResetModel();
}

void FilterRowsModel::setCell(int row, const QString &key, const QString &text)
{
    setData(index(row, column(key)), text);
}

int FilterRowsModel::addCondition()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(FilterCondition::added(m_rows));
    endInsertRows();
    return row;
}

void FilterRowsModel::removeCondition(int row)
{
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

int FilterRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FilterRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FilterCondition::columnKeys().size());
}

QVariant FilterRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).cell(FilterCondition::columnKeys().at(index.column()));
}

bool FilterRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_rows[index.row()].setCell(FilterCondition::columnKeys().at(index.column()), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant FilterRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QHash<QString, QString> captions{
        {QStringLiteral("SEQ"), QStringLiteral("Seq.")},
        {QStringLiteral("JOIN_CONDITION"), QStringLiteral("When")},
        {QStringLiteral("KVS$EVENT_VARS_NAME"), QStringLiteral("Data")},
        {QStringLiteral("OPERATOR"), QStringLiteral("Operator")},
        {QStringLiteral("VALUE"), QStringLiteral("Value")},
    };
    return captions.value(FilterCondition::columnKeys().value(section));
}

Qt::ItemFlags FilterRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QString &key = FilterCondition::columnKeys().at(index.column());
    const bool editable = key == QLatin1String("JOIN_CONDITION") || key == QLatin1String("OPERATOR")
        || key == QLatin1String("VALUE");
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}
