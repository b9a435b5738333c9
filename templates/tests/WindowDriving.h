#pragma once

#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "templates/frmTemplateList.h"
#include "testing/WindowDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The list window's grid and tree as a test reads them.
struct ListView {
    templates::frmTemplateList &window;

    QTableView &grid() const { return *control<QTableView>(window, "vsfTemplates"); }
    QTreeWidget &tree() const { return *control<QTreeWidget>(window, "tvwTemplateFolders"); }
    RowSetModel &model() const { return *qobject_cast<RowSetModel *>(grid().model()); }
    // Waits until the listing started last has delivered everything.
    void settle() const { window.findChild<GridListing *>()->runSynchronously(); }

    QStringList column(const char *key) const
    {
        QStringList out;
        const int c = model().columnOf(QString::fromLatin1(key));
        for (int r = 0; r < model().rowCount(); ++r)
            out << model().text(r, c);
        return out;
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &i : grid().selectionModel()->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void select(const QList<int> &rows) const
    {
        grid().clearSelection();
        for (const int r : rows)
            grid().selectionModel()->select(model().index(r, 4),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QTreeWidgetItem *node(const QString &key) const
    {
        for (QTreeWidgetItemIterator it(&tree()); *it; ++it) {
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        }
        return nullptr;
    }
    QString parentKey(const QString &key) const
    {
        QTreeWidgetItem *n = node(key);
        return n && n->parent() ? n->parent()->data(0, Qt::UserRole).toString() : QString();
    }
    // A node click, as the user makes it, then the listing's end.
    void open(const QString &key) const
    {
        tree().setCurrentItem(node(key));
        settle();
    }
};
