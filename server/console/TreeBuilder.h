#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbResultSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The console's navigation tree as a list of nodes, built from the row sets
// of the data access object: the ten top nodes, then the children of each
// kind, each node after its parent and in the order its siblings show.
class TreeBuilder
{
public:
    struct Node {
        QString key;
        QString caption;
        QString parentKey; // empty for a top node
        int icon = 0;      // picture 1 to 19 of the tree's image list
        QString tag;       // a keyword processor's TYPE, else empty
        bool operator==(const Node &) const = default;
    };

    // The row sets of the rebuild, fetched before any node is touched.
    struct Rows {
        DbResultSet users;
        DbResultSet accounts;
        DbResultSet services;
        DbResultSet groups;
        DbResultSet rules;
        DbResultSet folders;
        DbResultSet jobs;
        DbResultSet templateFolders;
        DbResultSet events;
        DbResultSet categories;
    };

    // The alert tasks of one event, asked once per event while the tree is
    // built; it throws ErrorException (or gives nullopt) when it fails.
    using TaskQuery = std::function<std::optional<DbResultSet>(const QString &eventCode)>;

    struct Result {
        QList<Node> nodes;
        // A row placed elsewhere or left out, one line each for the log.
        QStringList notes;
        // Set when a task query failed: the nodes before it stand, the rest
        // of the tree is not built.
        std::optional<ErrorRecord> failure;
    };

    // Top node types in tree order; the first nine carry an expanded flag.
    static const QStringList &topTypes();
    static const QStringList &flaggedTypes();

    static Result build(Rows rows, const TaskQuery &tasks);

    // Whether a click on the node must reload the right pane, given the
    // selection before the click and the one-shot reload mark.
    static bool needsReload(const QString &nodeKey, const QString &currentType, const QString &currentId,
                            bool reloadMark);
    // The top type whose expanded flag an expand or collapse of the node
    // sets; nullopt when the node's kind has no flag.
    static std::optional<QString> flagAfterExpand(const QString &nodeKey);
};
