#pragma once

#include <QTreeWidget>

// The console's navigation tree: it tells when a key (arrows, Home/End,
// paging, type-ahead) moved the current node, once per move, so that the
// keyboard reaches a node as a click does.
class NavigationTree : public QTreeWidget
{
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

signals:
    void nodeReachedByKey(QTreeWidgetItem *node);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
