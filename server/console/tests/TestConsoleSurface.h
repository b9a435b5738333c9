#pragma once

#include "server/console/ConsoleSurface.h"

#include "common/ErrorRecord.h"

#include <QMap>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

// The console as the commands see it, over a real tree and list: items carry
// their node key in Qt::UserRole; the reloads are only recorded.
class TestConsoleSurface : public ConsoleSurface
{
public:
    QTreeWidget tvwUser;
    QTreeWidget lvwGeneral;
    QStringList calls;                  // "Load_Treeview", "Load_ListView RU:", ...
    QMap<QString, bool> toolbarEnabled; // by button key

    QTreeWidgetItem *addNode(const QString &key, const QString &text) { return add(tvwUser, key, text); }
    QTreeWidgetItem *addListItem(const QString &key, const QString &text) { return add(lvwGeneral, key, text); }
    QTreeWidgetItem *find(const QTreeWidget &view, const QString &key) const
    {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&view)); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        }
        return nullptr;
    }

    void Load_Treeview() override { calls << QStringLiteral("Load_Treeview"); }
    void Load_ListView(const QString &nodeType, const QString &nodeId) override
    {
        calls << QStringLiteral("Load_ListView %1:%2").arg(nodeType, nodeId);
    }
    void ProcessNodeClick(const QString &nodeKey) override { calls << QStringLiteral("ProcessNodeClick ") + nodeKey; }
    void selectNode(const QString &nodeKey) override
    {
        QTreeWidgetItem *node = find(tvwUser, nodeKey);
        if (!node)
            throw ErrorException(35601, QStringLiteral("Element not found"), QStringLiteral("selectNode"));
        tvwUser.setCurrentItem(node);
    }
    void RefreshConsole() override { calls << QStringLiteral("RefreshConsole"); }

    std::optional<QString> treeSelectedKey() const override { return keyOf(tvwUser.currentItem()); }
    QString treeSelectedText() const override { return textOf(tvwUser.currentItem()); }
    std::optional<QString> listSelectedKey() const override { return keyOf(lvwGeneral.currentItem()); }
    QString listSelectedText() const override { return textOf(lvwGeneral.currentItem()); }

    bool removeListItem(const QString &key) override { return remove(lvwGeneral, key); }
    bool removeTreeNode(const QString &key) override { return remove(tvwUser, key); }
    void setToolbarButtonEnabled(const QString &buttonKey, bool enabled) override
    {
        toolbarEnabled[buttonKey] = enabled;
    }

private:
    static QTreeWidgetItem *add(QTreeWidget &view, const QString &key, const QString &text)
    {
        auto *item = new QTreeWidgetItem(&view, QStringList{text});
        item->setData(0, Qt::UserRole, key);
        return item;
    }
    static std::optional<QString> keyOf(const QTreeWidgetItem *item)
    {
        if (!item)
            return std::nullopt;
        return item->data(0, Qt::UserRole).toString();
    }
    static QString textOf(const QTreeWidgetItem *item) { return item ? item->text(0) : QString(); }
    bool remove(QTreeWidget &view, const QString &key)
    {
        QTreeWidgetItem *item = find(view, key);
        delete item;
        return item != nullptr;
    }
};
