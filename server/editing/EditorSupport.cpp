#include "server/editing/EditorSupport.h"

#include "server/config/ConfigSql.h"
#include "server/console/ConsoleRefresh.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QWidget>

namespace EditorSupport {

void focus(QWidget &form, const QString &controlName)
{
    if (controlName.isEmpty())
        return;
    if (auto *control = form.findChild<QWidget *>(controlName))
        control->setFocus(Qt::OtherFocusReason);
}

void showResult(QWidget &form, const ValidationResult &result)
{
    if (!result.message.isEmpty())
        Service::ShowServerMessage(result.message, Warning);
    focus(form, result.focus);
}

bool ask(const QString &question, int style)
{
    return Service::ShowServerMessage(question, style) == Yes;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(QString::fromLatin1(name));
    return check;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QTreeWidgetItem *addCheckItem(QTreeWidget &list, const QString &key, const QStringList &texts)
{
    auto *item = new QTreeWidgetItem(&list, texts);
    item->setData(0, Qt::UserRole, key);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QTreeWidgetItem *findItem(const QTreeWidget &list, const QString &key)
{
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (list.topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return list.topLevelItem(i);
    }
    return nullptr;
}

QStringList checkItems(QTreeWidget &list, const QStringList &keys)
{
    QStringList missing;
    for (const QString &key : keys) {
        if (QTreeWidgetItem *item = findItem(list, key))
            item->setCheckState(0, Qt::Checked);
        else
            missing << key;
    }
    return missing;
}

QList<qint32> checkedIds(const QTreeWidget &list)
{
    QList<qint32> ids;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            if (const std::optional<qint32> id = ConfigSql::keyId(item->data(0, Qt::UserRole).toString()))
                ids << *id;
    }
    return ids;
}

bool refuseIncompleteLoad(bool loadComplete)
{
    if (loadComplete)
        return false;
    Service::ShowServerMessage(QStringLiteral("The record could not be loaded completely, so it cannot be saved. "
                                              "Please close the window and open it again."),
                               Warning);
    return true;
}

QSpinBox *upDown(QLineEdit &box, int minimum, int maximum, const QString &objectName)
{
    auto *spin = new QSpinBox(box.parentWidget());
    spin->setObjectName(objectName.isEmpty() ? box.objectName() + QStringLiteral("UpDown") : objectName);
    spin->setRange(minimum, maximum);
    spin->setFixedWidth(18);
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; "
                                       "selection-background-color: transparent; }"));
    QObject::connect(spin, &QSpinBox::valueChanged, &box, [&box](int value) {
        if (box.text() != QString::number(value))
            box.setText(QString::number(value));
    });
    QObject::connect(&box, &QLineEdit::textChanged, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok) {
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    });
    return spin;
}

void setButtonFace(QWidget &widget, bool buttonFace)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(buttonFace ? QPalette::Button : QPalette::Base));
    widget.setPalette(palette);
}

void refreshConsole(ConsoleRefresh &console, bool newRecord)
{
    const RuntimeState &s = RuntimeState::instance();
    if (newRecord) {
        console.Load_Treeview();
        console.Load_ListView(s.CurrentNodeType, QString());
        console.selectNode(s.CurrentNodeType);
    } else {
        console.Load_ListView(s.CurrentNodeType, s.CurrentNodeID);
    }
}

void logTrapped(const QString &errorText, bool showBox)
{
    Service::LogErrorDetails(errorText, showBox);
}

} // namespace EditorSupport
