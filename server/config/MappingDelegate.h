#pragma once

#include <QStyledItemDelegate>

// The editor of the mapping grid's source cells: the model's choices in a
// drop-down list opened at once and at least 200 pixels wide, or, without
// choices, a right-aligned text box.
class MappingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
