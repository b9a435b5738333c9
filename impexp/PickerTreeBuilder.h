#pragma once

#include "impexp/ImpExpEnums.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace impexp {

// A node of the import target tree; parentKey empty for a root. Images:
// 1 folder, 2 group, 3 selected folder, 0 none.
struct PickerNode {
    QString key;
    QString parentKey;
    QString text;
    int image = 1;
    int selectedImage = 0;
};

// A row of SMS_ABFOLDERS (folder 0) or SMS_ABGROUPS (folder = FOLDER_ID).
struct PickerRow {
    qint32 id = 0;
    QString name;
    qint32 folderId = 0;
};

// The target of a node key: its kind and the id text ("0" for a root).
struct ImportTarget {
    ImportToType type = SharedFolder;
    QString id;
};

// Builds the picker's tree in the order it is filled: roots, local folders,
// shared folders, local groups, shared groups. A group finds its folder's
// node by key, whatever order the rows came in.
class PickerTreeBuilder
{
public:
    // "Shared Contacts" for an administrator, then "Local Contacts" at a client.
    void addRoots(bool isAdmin, bool atClient);
    // Folders under their side's root ("LFLD" or "SFLD" + id), flat.
    void addFolders(bool local, const QList<PickerRow> &rows);
    // Groups under their folder ("LCGR" or "SHGR" + id). Stops at a group
    // whose folder is not in the tree and gives false; the nodes so far stay.
    bool addGroups(bool local, const QList<PickerRow> &rows);

    const QList<PickerNode> &nodes() const { return m_nodes; }
    // The root marked selected and expanded: the first node at the server,
    // "Local Contacts" at a client; empty without roots.
    QString expandedRoot() const { return m_expandedRoot; }

    // The target a key names: its first four letters the kind, the trimmed
    // rest the id; nullopt for another prefix.
    static std::optional<ImportTarget> parseKey(const QString &key);

private:
    void add(PickerNode node);

    QList<PickerNode> m_nodes;
    QHash<QString, qsizetype> m_index;
    QString m_expandedRoot;
};

} // namespace impexp
