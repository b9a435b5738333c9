#pragma once

#include <QList>
#include <QString>

namespace templates {

// The template folders as a tree, whatever order their rows come in: each
// folder after its parent (depth first, siblings in row order). A folder
// whose parent is missing, whose chain of parents never reaches the root (a
// cycle), or whose id came already, is a fault; the rest of the tree stands.
class FolderTreeBuilder
{
public:
    struct Folder {
        qint32 id = 0;
        QString name;
        qint32 parentId = 0; // 0: under the root
        bool operator==(const Folder &) const = default;
    };

    struct Tree {
        QList<Folder> placed;
        QList<Folder> faults; // in row order
    };

    static Tree build(const QList<Folder> &rows);
};

} // namespace templates
