#pragma once

#include "addressbook/AddressBookNode.h"
#include "addressbook/ContactRecord.h"
#include "common/RecipientEntry.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

class DbConnection;

// Which rows a listing offers: the groups of a folder, the ERP members of a
// group (and the ERP folders).
struct AddressBookFilter {
    bool groups = true;
    bool erp = true;
};

// The address book's own statements on the server database, in the three
// dialects, every value bound. The listings of the console grid come from
// ContactGridSql; entrySql reads the same rows with the parts an entry needs.
// Failures throw ErrorException with the database's text. What it writes
// keeps the readers' rules: folders of TYPE 'S' or 'R' only, at the top
// level; groups at the top level or in a shared folder; shared rows with
// USER_ID 0; membership rows naming CONTACT_TYPE; deletes that take their
// membership rows along in one transaction.
class AddressBookData
{
public:
    struct Folder {
        qint32 id = 0;
        QString name;
        QString type; // "S" or "R"
        QString category;
    };
    struct Group {
        qint32 id = 0;
        QString name;
        qint32 folderId = 0;
    };
    struct Category {
        QString category;
        QString description;
    };

    enum class UserRights { Missing, User, Administrator };
    enum class FolderDeletion { Deleted, HoldsEntries, CategoryStillNeeded, Missing };

    using EntryFilter = AddressBookFilter;

    // The fields of an entry listing, in order. Name and mobile number are
    // the grid's texts as the console shows them; the rest make the entry.
    enum EntryField {
        IdField,
        NameField,
        MobileField,
        ContactTypeField, // 1 shared contact, 2 group, 3 ERP contact
        FirstNameField,
        MiddleNameField,
        LastNameField,
        NumberField, // MOBILENO alone
        EntryFieldCount
    };

    static constexpr auto MappedFolderPrefix = "ORVANTE_";

    AddressBookData(DbConnection &db, const QString &dbType);

    static QString userStatement();
    UserRights userRights(qint32 userId);

    // Tree contents, each ordered by NAME.
    QList<Folder> folders();
    QList<Group> groups();

    // The listing of a node; empty for an invalid node or a DBType word
    // without a text.
    static QString entrySql(const AddressBookNode &node, const QString &dbType, EntryFilter filter = {});
    static QVariantList entryValues(const AddressBookNode &node, EntryFilter filter = {});
    // The entry of one listing row (fields in EntryField order).
    static RecipientEntry entryOf(const QVariantList &fields);
    QList<RecipientEntry> entries(const AddressBookNode &node, EntryFilter filter = {});
    // The rows the console's count commands expect for the node.
    qint64 expectedCount(const AddressBookNode &node);

    ContactRecord contact(qint32 id);
    qint32 insertContact(const ContactRecord &contact);
    void updateContact(const ContactRecord &contact);
    void deleteContacts(const QList<qint32> &ids);
    // Shared contacts and groups, with their membership rows, in one transaction.
    void deleteEntries(const QList<RecipientEntry> &entries);

    qint32 insertFolder(const QString &name);
    QList<Category> unmappedCategories();
    // Throws when the category is unknown or already mapped.
    qint32 insertMappedFolder(const QString &category);
    void renameFolder(qint32 id, const QString &name);
    FolderDeletion deleteFolder(qint32 id);

    // Throws when folderId is neither 0 nor a shared folder.
    qint32 insertGroup(const QString &name, qint32 folderId);
    void renameGroup(qint32 id, const QString &name);
    void deleteGroups(const QList<qint32> &ids);
    // Shared and ERP contacts only, each once; the number of rows added.
    int addMembers(qint32 groupId, const QList<RecipientEntry> &members);
    void removeMembers(qint32 groupId, const QList<RecipientEntry> &members);

private:
    DbConnection &m_db;
    QString m_dbType;
};
