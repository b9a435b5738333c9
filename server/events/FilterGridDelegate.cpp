#include "server/events/FilterGridDelegate.h"

#include "server/events/FilterRowsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

QString keyOf(const QModelIndex &index)
{
    return FilterCondition::columnKeys().value(index.column());
}

QStringList listOf(const QModelIndex &index)
{
    const QString key = keyOf(index);
    if (key == QLatin1String("JOIN_CONDITION"))
        return {QStringLiteral("AND"), QStringLiteral("OR")};
    if (key == QLatin1String("OPERATOR"))
        return FilterCondition::operators();
    return {};
}

QRect buttonRect(const QRect &cell)
{
    const int width = std::min(cell.width(), cell.height() + 6);
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

} // namespace

bool FilterGridDelegate::hasButton(const QModelIndex &index)
{
    const QString key = keyOf(index);
    if (key == QLatin1String("KVS$EVENT_VARS_NAME"))
        return true;
    if (key != QLatin1String("VALUE"))
        return false;
    const QModelIndex op = index.siblingAtColumn(FilterRowsModel::column(QStringLiteral("OPERATOR")));
    return FilterCondition::IsMultiSelectOperator(op.data().toString());
}

QWidget *FilterGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (hasButton(index))
        return nullptr;
    const QStringList items = listOf(index);
    if (items.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *combo = new QComboBox(parent);
    combo->addItems(items);
    // A choice ends the edit at once.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        emit const_cast<FilterGridDelegate *>(this)->commitData(combo);
        emit const_cast<FilterGridDelegate *>(this)->closeEditor(combo);
    });
    return combo;
}

void FilterGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void FilterGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void FilterGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!hasButton(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem textOption = option;
    textOption.rect.setRight(buttonRect(option.rect).left() - 1);
    QStyledItemDelegate::paint(painter, textOption, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool FilterGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && hasButton(index)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit cellButtonClicked(index.row(), index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
