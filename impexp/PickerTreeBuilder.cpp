#include "impexp/PickerTreeBuilder.h"

namespace impexp {

namespace {

const QString SharedRoot = QStringLiteral("SFLD0");
const QString LocalRoot = QStringLiteral("LFLD0");

} // namespace

void PickerTreeBuilder::add(PickerNode node)
{
    m_index.insert(node.key, m_nodes.size());
    m_nodes.append(std::move(node));
}

void PickerTreeBuilder::addRoots(bool isAdmin, bool atClient)
{
    if (isAdmin)
        add({SharedRoot, QString(), QStringLiteral("Shared Contacts"), 1, 3});
    if (atClient) {
        add({LocalRoot, QString(), QStringLiteral("Local Contacts"), 1, 0});
        m_expandedRoot = LocalRoot;
    } else if (!m_nodes.isEmpty()) {
        m_expandedRoot = m_nodes.first().key;
    }
}

void PickerTreeBuilder::addFolders(bool local, const QList<PickerRow> &rows)
{
    const QString prefix = local ? QStringLiteral("LFLD") : QStringLiteral("SFLD");
    for (const PickerRow &row : rows)
        add({prefix + QString::number(row.id), local ? LocalRoot : SharedRoot, row.name, 1, 3});
}

bool PickerTreeBuilder::addGroups(bool local, const QList<PickerRow> &rows)
{
    const QString folderPrefix = local ? QStringLiteral("LFLD") : QStringLiteral("SFLD");
    const QString prefix = local ? QStringLiteral("LCGR") : QStringLiteral("SHGR");
    for (const PickerRow &row : rows) {
        const QString parent = folderPrefix + QString::number(row.folderId);
        if (!m_index.contains(parent))
            return false;
        add({prefix + QString::number(row.id), parent, row.name, 2, 0});
    }
    return true;
}

std::optional<ImportTarget> PickerTreeBuilder::parseKey(const QString &key)
{
    static const QHash<QString, ImportToType> kinds = {
        {QStringLiteral("SFLD"), SharedFolder},
        {QStringLiteral("SHGR"), SharedGroup},
        {QStringLiteral("LFLD"), LocalFolder},
        {QStringLiteral("LCGR"), LocalGroup},
    };
    const auto kind = kinds.constFind(key.left(4));
    if (kind == kinds.constEnd())
        return std::nullopt;
    return ImportTarget{*kind, key.mid(4).trimmed()};
}

} // namespace impexp
