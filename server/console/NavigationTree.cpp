#include "server/console/NavigationTree.h"

void NavigationTree::keyPressEvent(QKeyEvent *event)
{
    // Type-ahead runs inside the view's key handling too.
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem *after = currentItem();
    if (after && after != before)
        emit nodeReachedByKey(after);
}
