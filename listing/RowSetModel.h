#pragma once

#include "platform/db/DbResultSet.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of a listing as a grid shows them. Columns are laid out by
// position, each keyed and optionally showing one field of the listing; the
// header gives the captions. A column keyed "FIXED" is the row's mark: its
// text is "-1" for a marked row and "" otherwise, and with setMarkCheckable a
// check box shows and sets it. Rows arrive in chunks (appendRows) and keep
// every field of the listing, shown or not. Sorting compares the shown texts,
// by the column's own rule or case-insensitively, keeping the order of equal
// texts.
class RowSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr auto MarkKey = "FIXED";
    static constexpr auto MarkedText = "-1";

    // The row's value of the icon field (setIconField), for the view to map
    // to a picture; an invalid QVariant when no icon field is set.
    static constexpr int RowIconRole = Qt::UserRole + 1;

    struct Column {
        QString key;       // may be empty
        int field = -1;    // the listing field shown; -1 shows nothing
        QString caption;
        bool hidden = false;
        int widthTwips = 0; // 0: the view's default
        Qt::Alignment alignment = {};
        // How the column's texts sort (<0, 0, >0); null: text without regard to case.
        int (*compare)(const QString &a, const QString &b) = nullptr;

        bool operator==(const Column &) const = default;
    };

    explicit RowSetModel(QObject *parent = nullptr);

    // The layout; the rows stay.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    int columnOf(const QString &key) const; // -1 when no column has the key
    QString key(int column) const;
    bool isHidden(int column) const;

    void setMarkCheckable(bool checkable);
    bool isMarked(int row) const;
    QString markText(int row) const; // "-1" or ""
    void setMarked(int row, bool marked);

    // The field whose value RowIconRole gives; -1 for none.
    void setIconField(int field);

    // Adds the rows of one chunk at the end, unmarked.
    void appendRows(DbResultSet rows);
    // Removes every row; the columns stay.
    void clear();

    // Rows changed by hand where a listing is kept in step without a reload:
    // one row at the end (fields in listing order), and removeRow(s) of
    // QAbstractItemModel.
    void appendRow(const QList<QVariant> &fields);
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The field value of a row; an invalid QVariant outside the rows.
    QVariant fieldValue(int row, int field) const;
    // Replaces a field value of a row, as a grid cell written by its window;
    // nothing outside the rows.
    void setFieldValue(int row, int field, const QVariant &value);
    // The text shown in a cell (a Null field shows empty).
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Row {
        QList<QVariant> fields;
        bool marked = false;
    };

    bool isMarkColumn(int column) const;

    QList<Column> m_columns;
    QList<Row> m_rows;
    bool m_markCheckable = false;
    int m_iconField = -1;
};
