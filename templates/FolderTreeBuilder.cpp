#include "templates/FolderTreeBuilder.h"

#include <QHash>
#include <QSet>

namespace templates {

FolderTreeBuilder::Tree FolderTreeBuilder::build(const QList<Folder> &rows)
{
    Tree tree;
    QHash<qint32, QList<int>> children; // parent id -> row indexes, in row order
    QSet<qint32> ids{0};
    QList<bool> placed(rows.size(), false);
    for (int i = 0; i < rows.size(); ++i) {
        if (ids.contains(rows.at(i).id))
            continue; // a second row of one id, or a row claiming the root's
        ids.insert(rows.at(i).id);
        children[rows.at(i).parentId].append(i);
    }
    // Depth first from the root: a folder is reached only through its
    // parent, so missing parents and cycles are never reached.
    QList<int> stack;
    const auto push = [&](qint32 parent) {
        const QList<int> &kids = children.value(parent);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(*it);
    };
    push(0);
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        placed[i] = true;
        tree.placed.append(rows.at(i));
        push(rows.at(i).id);
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (!placed.at(i))
            tree.faults.append(rows.at(i));
    }
    return tree;
}

} // namespace templates
