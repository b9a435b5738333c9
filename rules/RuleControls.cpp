#include "rules/RuleControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

void RuleControls::enable(const QList<QWidget *> &group, bool on)
{
    for (QWidget *w : group)
        w->setEnabled(on);
}

void RuleControls::fillCheckList(QTreeWidget &list, const Offered &offered, const QStringList &ticked)
{
    list.clear();
    QStringList missing = ticked;
    const auto add = [&list](const QString &id, const QString &caption, bool checked) {
        auto *item = new QTreeWidgetItem(&list, {caption});
        item->setData(0, IdRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    };
    for (const auto &[id, caption] : offered) {
        add(id, caption, ticked.contains(id));
        missing.removeAll(id);
    }
    for (const QString &id : missing)
        add(id, id + QStringLiteral(" (deleted)"), true);
}

QStringList RuleControls::tickedIds(const QTreeWidget &list)
{
    QStringList ids;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, IdRole).toString();
    }
    return ids;
}

void RuleControls::fillChoice(QComboBox &box, const Offered &offered, const QString &current)
{
    box.clear();
    for (const auto &[id, caption] : offered)
        box.addItem(caption, id);
    if (current.isEmpty()) {
        box.setCurrentIndex(-1);
        return;
    }
    int at = box.findData(current);
    if (at < 0) {
        box.addItem(current + QStringLiteral(" (not available)"), current);
        at = box.count() - 1;
    }
    box.setCurrentIndex(at);
}

QString RuleControls::chosenId(const QComboBox &box)
{
    return box.currentIndex() < 0 ? QString() : box.currentData().toString();
}

void RuleControls::setEntries(QListWidget &list, const QStringList &entries)
{
    list.clear();
    list.addItems(entries);
}

QStringList RuleControls::entries(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

void RuleControls::addEntry(QListWidget &list, QLineEdit &edit)
{
    appendEntries(list, {edit.text()});
    edit.clear();
    edit.setFocus();
}

void RuleControls::appendEntries(QListWidget &list, const QStringList &entries)
{
    QStringList listed = RuleControls::entries(list);
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty() || listed.contains(trimmed))
            continue;
        list.addItem(trimmed);
        listed << trimmed;
    }
}

void RuleControls::removeSelected(QListWidget &list)
{
    qDeleteAll(list.selectedItems());
}
