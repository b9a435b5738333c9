#pragma once

#include <QStyledItemDelegate>

// The filter grid's cell editors: lists for "When" and "Operator" that
// commit as soon as a choice is made, a "..." button drawn in the Data cell
// and in the Value cell of an "IN" condition (its press is reported, the
// window opens the picker), and typed text for any other Value.
class FilterGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the cell shows a button rather than taking typed text.
    static bool hasButton(const QModelIndex &index);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void cellButtonClicked(int row, int column);
};
