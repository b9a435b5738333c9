#pragma once

#include <QString>
#include <QVariantList>

// The composer's address-book statements for one tree node key and DBType
// word. Each listing returns seven columns in this order: ID (an ERP
// contact's CODE), FNAME, MOBILENO, TYPE, COUNTRYCODE, CONTACTTYPE,
// MOBILE_DISPLAY; the folder or group id is bound at every "?".
class RecipientSql
{
public:
    enum class Kind { None, Shared, SharedFolder, MappedFolder, Group };

    RecipientSql(const QString &nodeKey, const QString &dbType);

    Kind kind() const { return m_kind; }
    // Empty for an unknown key or a word without a text.
    QString listing() const;
    QVariantList values() const;

    // The members of a group at Send: MOBILENO, FNAME, COUNTRYCODE of its
    // shared contacts, and the same three of its ERP contacts that a mapped
    // folder's category lists. Each binds the group id once.
    static QString sharedMembers(const QString &dbType);
    static QString erpMembers();

    // The tree's three readings.
    static QString sharedFolders();
    static QString mappedFolders();
    static QString groups();

private:
    Kind m_kind = Kind::None;
    QString m_id;
    QString m_dbType;
};
