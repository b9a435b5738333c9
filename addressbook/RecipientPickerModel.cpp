#include "addressbook/RecipientPickerModel.h"

#include "addressbook/AddressBookNode.h"

#include <QSet>

#include <algorithm>

namespace {

bool listed(const QList<RecipientEntry> &list, const RecipientEntry &entry)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const RecipientEntry &e) { return e.sameRecipient(entry); });
}

} // namespace

RecipientPickerModel::RecipientPickerModel(Mode mode, bool isPOSModule) : m_mode(mode), m_isPOSModule(isPOSModule)
{
}

AddressBookData::EntryFilter RecipientPickerModel::filter() const
{
    return {.groups = m_mode == Mode::Recipients, .erp = !m_isPOSModule};
}

QList<RecipientPickerModel::Node> RecipientPickerModel::treeNodes(const QList<AddressBookData::Folder> &folders,
                                                                  const QList<AddressBookData::Group> &groups,
                                                                  QList<qint32> *strayGroups) const
{
    const QString root = QString::fromLatin1(AddressBookNode::RootKey);
    QList<Node> nodes{{root, QString::fromLatin1(AddressBookNode::RootText), QString()}};
    QSet<qint32> sharedFolders;
    for (const AddressBookData::Folder &folder : folders) {
        if (folder.type == QLatin1String("S")) {
            sharedFolders.insert(folder.id);
            nodes.append({AddressBookNode::sharedFolder(folder.id).key(), folder.name, root});
        } else if (folder.type == QLatin1String("R") && filter().erp) {
            nodes.append({AddressBookNode::mappedFolder(folder.id).key(), folder.name, root});
        }
    }
    if (!filter().groups)
        return nodes;
    for (const AddressBookData::Group &group : groups) {
        QString parent = root;
        if (group.folderId != 0) {
            if (sharedFolders.contains(group.folderId))
                parent = AddressBookNode::sharedFolder(group.folderId).key();
            else if (strayGroups)
                strayGroups->append(group.id);
        }
        nodes.append({AddressBookNode::group(group.id).key(), group.name, parent});
    }
    return nodes;
}

bool RecipientPickerModel::offers(const RecipientEntry &entry) const
{
    switch (entry.kind) {
    case RecipientEntry::Kind::SharedContact: return true;
    case RecipientEntry::Kind::SharedGroup: return m_mode == Mode::Recipients;
    case RecipientEntry::Kind::ErpContact: return !m_isPOSModule;
    case RecipientEntry::Kind::Invalid: break;
    }
    return false;
}

int RecipientPickerModel::add(const QList<RecipientEntry> &entries)
{
    int added = 0;
    for (const RecipientEntry &entry : entries) {
        if (!offers(entry) || listed(m_chosen, entry))
            continue;
        m_chosen.append(entry);
        ++added;
    }
    return added;
}

void RecipientPickerModel::remove(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        if (row >= 0 && row < m_chosen.size())
            m_chosen.removeAt(row);
    }
}

QStringList RecipientPickerModel::selection(bool expandGroups, const GroupMembers &members) const
{
    QList<RecipientEntry> result;
    for (const RecipientEntry &entry : m_chosen) {
        if (expandGroups && entry.kind == RecipientEntry::Kind::SharedGroup && members) {
            for (const RecipientEntry &member : members(entry.id.toInt())) {
                if (offers(member) && !member.number.trimmed().isEmpty() && !listed(result, member))
                    result.append(member);
            }
        } else if (!listed(result, entry)) {
            result.append(entry);
        }
    }
    QStringList texts;
    for (const RecipientEntry &entry : result)
        texts << entry.toText();
    return texts;
}
