#include "server/config/MappingDelegate.h"

#include "server/config/MappingModel.h"
#include "server/config/SourceCatalog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

QWidget *MappingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MappingModel *>(index.model());
    const QStringList choices = model ? SourceCatalog::choices(model->sourceList()) : QStringList();
    if (choices.isEmpty()) {
        auto *box = new QLineEdit(parent);
        box->setAlignment(Qt::AlignRight);
        return box;
    }
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("cboSourceColumn"));
    list->addItems(choices);
    list->view()->setMinimumWidth(200);
    Q_UNUSED(option);
    // Dropped down as soon as it is placed, so one click chooses.
    QTimer::singleShot(0, list, [list] {
        if (list->isVisible())
            list->showPopup();
    });
    auto *self = const_cast<MappingDelegate *>(this);
    connect(list, &QComboBox::activated, self, [self, list] {
        emit self->commitData(list);
        emit self->closeEditor(list);
    });
    return list;
}

void MappingDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *list = qobject_cast<QComboBox *>(editor)) {
        const int at = list->findText(text);
        if (at >= 0)
            list->setCurrentIndex(at);
        return;
    }
    if (auto *box = qobject_cast<QLineEdit *>(editor))
        box->setText(text);
}

void MappingDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *list = qobject_cast<QComboBox *>(editor))
        model->setData(index, list->currentText());
    else if (auto *box = qobject_cast<QLineEdit *>(editor))
        model->setData(index, box->text());
}
