#pragma once

#include "addressbook/AddressBookData.h"
#include "common/RecipientEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the recipient picker offers and holds, without a screen: the tree of
// folders and groups, which rows the grid lists, the chosen recipients and
// the selection handed to the caller.
class RecipientPickerModel
{
public:
    enum class Mode {
        Recipients, // contacts and groups
        Members,    // contacts only, for a group of the management window
    };

    struct Node {
        QString key;
        QString text;
        QString parentKey; // empty for the root
    };

    // The members of a group as its listing shows them.
    using GroupMembers = std::function<QList<RecipientEntry>(qint32 groupId)>;

    RecipientPickerModel(Mode mode = Mode::Recipients, bool isPOSModule = false);

    Mode mode() const { return m_mode; }
    bool isPOSModule() const { return m_isPOSModule; }
    // POS offers nothing from the ERP; members are contacts only.
    AddressBookData::EntryFilter filter() const;

    // The root first, then the folders, then the groups, as readers build
    // the tree: every folder under the root, a group under its shared folder
    // or, at FOLDER_ID 0, under the root. A group whose folder is not in the
    // tree goes under the root and its id into *strayGroups.
    QList<Node> treeNodes(const QList<AddressBookData::Folder> &folders, const QList<AddressBookData::Group> &groups,
                          QList<qint32> *strayGroups = nullptr) const;

    const QList<RecipientEntry> &chosen() const { return m_chosen; }
    // Appends those not listed yet with the same kind and id, in order;
    // entries the mode does not offer are skipped. The number appended.
    int add(const QList<RecipientEntry> &entries);
    void remove(QList<int> rows);
    void clear() { m_chosen.clear(); }

    // The chosen entries as texts, in order. Expanding puts each group's
    // members where the group stood, without members that have no number
    // and without repeats.
    QStringList selection(bool expandGroups, const GroupMembers &members) const;

private:
    bool offers(const RecipientEntry &entry) const;

    Mode m_mode;
    bool m_isPOSModule;
    QList<RecipientEntry> m_chosen;
};
