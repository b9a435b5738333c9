#pragma once

#include "common/JobSettings.h"
#include "server/config/SourceCatalog.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The mapping grid of a database job: one row per queue column, with its
// type, the chosen source column and that column's type. Only the source
// column is edited, and only once a table's columns are loaded; the rows of
// the mandatory columns are bold red.
class MappingModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum ColumnIndex { Destination = 0, DestinationType = 1, Source = 2, SourceType = 3 };

    explicit MappingModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // An edit of the source column runs the after-edit type lookup.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // "Destination_Column_Name" for 0, "Source_Column_Name" for 2, else "".
    static QString columnKey(int column);
    static int columnOfKey(const QString &key); // -1 when none has it
    static bool isMandatory(const QString &poolColumn);

    // Rebuilds the rows from the queue's columns, none mapped.
    void setPoolColumns(const QList<SourceCatalog::Column> &columns);
    void setSourceColumns(const QStringList &sourceColumns) { m_sourceColumns = sourceColumns; }
    QStringList sourceColumns() const { return m_sourceColumns; }
    void setSourceList(const QString &listText) { m_sourceList = listText; }
    QString sourceList() const { return m_sourceList; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    QString text(int row, int column) const;
    // Puts the text into the row's source cell and runs the after-edit lookup.
    void setSource(int row, const QString &text);
    // The stored mapping: every row whose trimmed value is not empty.
    void applyMapping(const JobSettings &settings);
    QList<JobSettings::MappingRow> mappingRows() const;

private:
    void afterEdit(int row);

    QList<QStringList> m_rows;
    QStringList m_sourceColumns;
    QString m_sourceList = SourceCatalog::emptySourceList();
    bool m_editable = false;
};
