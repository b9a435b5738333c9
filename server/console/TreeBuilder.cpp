#include "server/console/TreeBuilder.h"

#include <QSet>

namespace {

struct Top {
    const char *type;
    const char *caption;
    int icon;
};

constexpr Top tops[] = {
    {"AC", "Connections", 1},
    {"RE", "ORVANTE Events", 4},
    {"SV", "Keyword Processors", 6},
    {"US", "Users", 8},
    {"CN", "Address Book", 10},
    {"RU", "Message Rules", 13},
    {"TM", "Message Templates", 15},
    {"JB", "Jobs", 16},
    {"RC", "ORVANTE Contact Categories", 18},
    {"MP", "Message Processor", 19},
};

constexpr int FolderIcon = 11;

QString field(const DbResultSet &rows, const char *name)
{
    return rows.text(QString::fromLatin1(name));
}

// Collects the nodes, refusing a second node of one key.
class Collector
{
public:
    bool has(const QString &key) const { return m_keys.contains(key); }

    bool add(TreeBuilder::Node node)
    {
        if (m_keys.contains(node.key)) {
            m_result.notes << QStringLiteral(" Navigation tree: a second node %1 (%2) left out.")
                                  .arg(node.key, node.caption);
            return false;
        }
        m_keys.insert(node.key);
        m_result.nodes << std::move(node);
        return true;
    }

    // Under `parentKey` when that node is there, else under `fallbackKey`.
    bool addUnder(TreeBuilder::Node node, const QString &fallbackKey)
    {
        if (!has(node.parentKey)) {
            m_result.notes << QStringLiteral(" Navigation tree: no parent node %1 for %2 (%3), shown under %4.")
                                  .arg(node.parentKey, node.key, node.caption, fallbackKey);
            node.parentKey = fallbackKey;
        }
        return add(std::move(node));
    }

    void addChildren(DbResultSet &rows, const char *type, const char *captionField, int icon,
                     const char *keyField = "ID")
    {
        const QString parent = QString::fromLatin1(type);
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
            add({parent + field(rows, keyField), field(rows, captionField), parent, icon, QString()});
    }

    TreeBuilder::Result &result() { return m_result; }

private:
    QSet<QString> m_keys;
    TreeBuilder::Result m_result;
};

// Modules and events; false when a task query failed (recorded).
bool addEvents(Collector &tree, DbResultSet &events, const TreeBuilder::TaskQuery &tasks)
{
    const QString top = QStringLiteral("RE");
    QString previousModule;
    QString moduleKey;
    for (events.moveFirst(); !events.isEof(); events.moveNext()) {
        const QString moduleName = field(events, "MODULE_NAME");
        if (moduleName != previousModule) {
            previousModule = moduleName;
            // A second name for one module code shares the first one's node.
            moduleKey = QStringLiteral("RM") + field(events, "MODULE_CODE");
            tree.add({moduleKey, moduleName, top, FolderIcon, QString()});
        }
        const QString code = field(events, "CODE");
        const QString eventKey = top + code;
        TreeBuilder::Node event{eventKey, field(events, "NAME"), moduleKey.isEmpty() ? top : moduleKey, 4, QString()};
        if (moduleKey.isEmpty())
            tree.result().notes << QStringLiteral(" Navigation tree: no module for %1 (%2), shown under RE.")
                                       .arg(eventKey, event.caption);
        if (!tree.add(std::move(event)))
            continue;

        std::optional<DbResultSet> taskRows;
        try {
            taskRows = tasks(code);
            if (!taskRows)
                throw ErrorException(-2147217900, QStringLiteral("No alert tasks could be read for event ") + code,
                                     QStringLiteral("TreeBuilder"));
        } catch (const ErrorException &e) {
            tree.result().failure = e.record();
            return false;
        } catch (const std::exception &e) {
            tree.result().failure = ErrorRecord{-2147467259, QString::fromLocal8Bit(e.what()), 0,
                                                QStringLiteral("TreeBuilder")};
            return false;
        }
        for (taskRows->moveFirst(); !taskRows->isEof(); taskRows->moveNext())
            tree.add({QStringLiteral("RT") + field(*taskRows, "CODE"), field(*taskRows, "NAME"), eventKey, 5,
                      QString()});
    }
    return true;
}

// Template folders by id, each under its parent; a folder whose parent comes
// later is placed in a further pass, one whose parent never comes under TM.
void addTemplateFolders(Collector &tree, DbResultSet &folders)
{
    const QString top = QStringLiteral("TM");
    QList<TreeBuilder::Node> pending;
    for (folders.moveFirst(); !folders.isEof(); folders.moveNext()) {
        const int parentId = folders.toInt(QStringLiteral("PARENTFOLDERID"), 0);
        pending << TreeBuilder::Node{top + field(folders, "ID"), field(folders, "NAME"),
                                     parentId == 0 ? top : top + QString::number(parentId), FolderIcon, QString()};
    }
    while (!pending.isEmpty()) {
        QList<TreeBuilder::Node> later;
        for (TreeBuilder::Node &node : pending) {
            if (tree.has(node.parentKey))
                tree.add(std::move(node));
            else
                later << std::move(node);
        }
        if (later.size() == pending.size()) {
            for (TreeBuilder::Node &node : later)
                tree.addUnder(std::move(node), top);
            break;
        }
        pending = std::move(later);
    }
}

} // namespace

const QStringList &TreeBuilder::topTypes()
{
    static const QStringList types = [] {
        QStringList t;
        for (const Top &top : tops)
            t << QString::fromLatin1(top.type);
        return t;
    }();
    return types;
}

const QStringList &TreeBuilder::flaggedTypes()
{
    static const QStringList types = topTypes().mid(0, 9);
    return types;
}

TreeBuilder::Result TreeBuilder::build(Rows rows, const TaskQuery &tasks)
{
    Collector tree;
    for (const Top &top : tops)
        tree.add({QString::fromLatin1(top.type), QString::fromLatin1(top.caption), QString(), top.icon, QString()});

    for (rows.accounts.moveFirst(); !rows.accounts.isEof(); rows.accounts.moveNext())
        tree.add({QStringLiteral("AC") + field(rows.accounts, "ID"), field(rows.accounts, "NAME"),
                  QStringLiteral("AC"), field(rows.accounts, "TYPE") == QLatin1String("S") ? 3 : 2, QString()});

    if (!addEvents(tree, rows.events, tasks))
        return std::move(tree.result());

    for (rows.services.moveFirst(); !rows.services.isEof(); rows.services.moveNext())
        tree.add({QStringLiteral("SV") + field(rows.services, "ID"), field(rows.services, "NAME"),
                  QStringLiteral("SV"), 7, field(rows.services, "TYPE")});
    tree.addChildren(rows.users, "US", "NAME", 9);
    for (rows.folders.moveFirst(); !rows.folders.isEof(); rows.folders.moveNext())
        tree.add({QStringLiteral("FO") + field(rows.folders, "ID"), field(rows.folders, "NAME"), QStringLiteral("CN"),
                  FolderIcon, QString()});
    for (rows.groups.moveFirst(); !rows.groups.isEof(); rows.groups.moveNext()) {
        const int folderId = rows.groups.toInt(QStringLiteral("FOLDER_ID"), 0);
        tree.addUnder({QStringLiteral("GR") + field(rows.groups, "ID"), field(rows.groups, "NAME"),
                       folderId == 0 ? QStringLiteral("CN") : QStringLiteral("FO") + QString::number(folderId), 12,
                       QString()},
                      QStringLiteral("CN"));
    }
    tree.addChildren(rows.rules, "RU", "Name", 14);
    addTemplateFolders(tree, rows.templateFolders);
    tree.addChildren(rows.jobs, "JB", "NAME", 17);
    tree.addChildren(rows.categories, "RC", "CATEGORY", 18, "CATEGORY");
    return std::move(tree.result());
}

bool TreeBuilder::needsReload(const QString &nodeKey, const QString &currentType, const QString &currentId,
                              bool reloadMark)
{
    static const QStringList perRecord = {QStringLiteral("GR"), QStringLiteral("FO"), QStringLiteral("RE"),
                                          QStringLiteral("RM"), QStringLiteral("RT"), QStringLiteral("TM")};
    if (reloadMark)
        return true;
    if (nodeKey.left(2) != currentType)
        return true;
    return perRecord.contains(currentType) && currentId != nodeKey.mid(2);
}

std::optional<QString> TreeBuilder::flagAfterExpand(const QString &nodeKey)
{
    const QString type = nodeKey.left(2);
    if (flaggedTypes().contains(type))
        return type;
    return std::nullopt;
}
