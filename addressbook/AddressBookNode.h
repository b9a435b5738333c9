#pragma once

#include <QString>
#include <QtGlobal>

// A node of the address-book tree by its key: "SHARED" for the shared top
// level, "SFLD" + id a shared folder, "RFLD" + id a folder mapped to an ERP
// contact category, "SHGR" + id a group.
struct AddressBookNode {
    enum class Kind { Invalid, Root, SharedFolder, MappedFolder, Group };

    static constexpr auto RootKey = "SHARED";
    static constexpr auto RootText = "Shared Contacts";

    Kind kind = Kind::Invalid;
    qint32 id = 0; // 0 for the root

    static AddressBookNode root() { return {Kind::Root, 0}; }
    static AddressBookNode sharedFolder(qint32 id) { return {Kind::SharedFolder, id}; }
    static AddressBookNode mappedFolder(qint32 id) { return {Kind::MappedFolder, id}; }
    static AddressBookNode group(qint32 id) { return {Kind::Group, id}; }

    bool isValid() const { return kind != Kind::Invalid; }
    // The root and shared folders hold contacts and groups of their own.
    bool holdsSharedEntries() const { return kind == Kind::Root || kind == Kind::SharedFolder; }

    QString key() const;
    static AddressBookNode fromKey(const QString &key);

    bool operator==(const AddressBookNode &) const = default;
};
