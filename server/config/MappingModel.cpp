#include "server/config/MappingModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

MappingModel::MappingModel(QObject *parent) : QAbstractTableModel(parent) {}

int MappingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MappingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant MappingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bool mandatory = isMandatory(m_rows.at(index.row()).at(Destination));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_rows.at(index.row()).at(index.column());
    case Qt::FontRole:
        if (mandatory) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        return mandatory ? QVariant(QBrush(QColor(255, 0, 0))) : QVariant();
    default:
        return {};
    }
}

QVariant MappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const headers[] = {"Destination Column", "Type", "Source Column", "Type"};
    return section >= 0 && section < 4 ? QString::fromLatin1(headers[section]) : QVariant();
}

Qt::ItemFlags MappingModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Source && m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool MappingModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != Source)
        return false;
    setSource(index.row(), value.toString());
    return true;
}

QString MappingModel::columnKey(int column)
{
    if (column == Destination)
        return QStringLiteral("Destination_Column_Name");
    if (column == Source)
        return QStringLiteral("Source_Column_Name");
    return QString();
}

int MappingModel::columnOfKey(const QString &key)
{
    for (int c = 0; c < 4; ++c) {
        if (!columnKey(c).isEmpty() && columnKey(c) == key)
            return c;
    }
    return -1;
}

bool MappingModel::isMandatory(const QString &poolColumn)
{
    return poolColumn == QLatin1String("MESSAGE_TEXT") || poolColumn == QLatin1String("MESSAGE_TO");
}

void MappingModel::setPoolColumns(const QList<SourceCatalog::Column> &columns)
{
    beginResetModel();
    m_rows.clear();
    for (const SourceCatalog::Column &c : columns)
        m_rows.append({c.name, c.type, QString(), QString()});
    endResetModel();
}

QString MappingModel::text(int row, int column) const
{
    return m_rows.value(row).value(column);
}

void MappingModel::setSource(int row, const QString &text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row][Source] = text;
    afterEdit(row);
    emit dataChanged(index(row, Source), index(row, SourceType));
}

void MappingModel::afterEdit(int row)
{
    const QString chosen = m_rows.at(row).at(Source).trimmed();
    if (chosen.isEmpty()) {
        m_rows[row][SourceType].clear();
        return;
    }
    if (const std::optional<QString> type = SourceCatalog::typeOf(m_sourceColumns, chosen, Qt::CaseInsensitive))
        m_rows[row][SourceType] = *type;
}

void MappingModel::applyMapping(const JobSettings &settings)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString value = settings.value(QStringLiteral("MAPPING"), m_rows.at(row).at(Destination)).trimmed();
        if (!value.isEmpty())
            setSource(row, value);
    }
}

QList<JobSettings::MappingRow> MappingModel::mappingRows() const
{
    QList<JobSettings::MappingRow> out;
    for (const QStringList &row : m_rows)
        out.append({row.at(Destination), row.at(Source)});
    return out;
}
