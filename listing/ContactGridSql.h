#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

// The address-book grid's statements for one kind of listing and one DBType
// word: the listing and the count commands whose TOTALRECORDS add up to the
// rows it is expected to give. Every listing returns four columns in this
// order: the record id, the name, the mobile number and the contact type
// (1 shared contact, 2 group, 3 ERP contact). The id is bound at each "?".
class ContactGridSql
{
public:
    enum class Kind {
        SharedFolder, // a shared folder or the top level (id 0): contacts and groups
        MappedFolder, // a folder mapped to an ERP contact category
        Group,        // the members of a group
    };

    ContactGridSql(Kind kind, const QString &dbType);

    // Empty for a word without a listing.
    QString listing() const;
    // The id once for each "?" of the listing.
    QVariantList listingValues(qint32 id) const;
    // The count commands of this kind, each binding the id once.
    QStringList countStatements() const;

    // The folder row that tells a shared folder from a mapped one.
    static QString folderStatement();
    // No row, or TYPE "S", is a shared folder; any other TYPE is mapped.
    static Kind folderKind(bool rowFound, const QString &type);

    static QString contactsCountStatement();
    static QString mappedContactsCountStatement();
    static QString groupsCountStatement();
    static QString groupMembersCountStatement();

private:
    Kind m_kind;
    QString m_dbType;
};
