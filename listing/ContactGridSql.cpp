#include "listing/ContactGridSql.h"

#include "platform/db/SqlText.h"

namespace {

// The shared folder's groups, the same in every dialect.
QString sharedFolderTail()
{
    return QStringLiteral(" WHERE FOLDER_ID = ?") + QStringLiteral(" UNION ")
           + QStringLiteral(" SELECT ID , NAME , '' AS MOBILENO , 2 AS CONTACTTYPE FROM SMS_ABGROUPS ")
           + QStringLiteral(" WHERE FOLDER_ID = ?") + QStringLiteral(" ORDER BY NAME");
}

SqlText sharedFolderListing()
{
    const QString tail = sharedFolderTail();
    return SqlText{
        .sqlServer = QStringLiteral("SELECT ID , (ISNULL(FNAME,'') + ' ' + ISNULL(MNAME,'') + ' ' + ISNULL(LNAME,'')) AS NAME  , ")
                     + QStringLiteral(" (ISNULL(COUNTRYCODE,'') + ' ' + ISNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
                     + tail,
        .oracle = QStringLiteral("SELECT ID , (NVL(FNAME,'') || ' ' || NVL(MNAME,'') || ' ' || NVL(LNAME,'')) AS NAME , ")
                  + QStringLiteral(" (NVL(COUNTRYCODE,'') || ' ' || NVL(MOBILENO,'')) AS MOBILENO  , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
                  + tail,
        .mySql = QStringLiteral("SELECT ID , CONCAT(IFNULL(FNAME,''),' ',IFNULL(MNAME,''),' ',IFNULL(LNAME,'')) AS NAME , ")
                 + QStringLiteral(" CONCAT(IFNULL(COUNTRYCODE,''),' ',IFNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
                 + tail,
    };
}

SqlText mappedFolderListing()
{
    const QString text = QStringLiteral("SELECT CODE, NAME, MOBILENO, 3 AS CONTACTTYPE ")
                         + QStringLiteral(" FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = ")
                         + QStringLiteral(" (SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)");
    return SqlText{.sqlServer = text, .oracle = text, .mySql = text};
}

// Membership rows hold shared ids as text beside ERP codes, so the shared
// part compares the id as text: a number conversion of an ERP code would fail.
SqlText groupListing()
{
    const QString erpPart = QStringLiteral(" UNION ") + QStringLiteral(" SELECT CODE, C.NAME, MOBILENO, 3 AS CONTACTTYPE ")
                            + QStringLiteral(" FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, SMS_ABFOLDERS F ")
                            + QStringLiteral(" WHERE C.CODE = M.CONTACT_ID AND M.GROUP_ID = ?")
                            + QStringLiteral(" AND M.CONTACT_TYPE = 'R' AND ")
                            + QStringLiteral(" F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY ") + QStringLiteral(" ORDER BY NAME");
    const auto sharedPart = [&](const QString &selectedId, const QString &idText, const QString &name,
                                const QString &number) {
        return QStringLiteral("SELECT %1, %2 AS NAME , ").arg(selectedId, name)
               + QStringLiteral(" %1 AS MOBILENO , 1 AS CONTACTTYPE").arg(number)
               + QStringLiteral(" FROM SMS_ABCONTACTS C,SMS_ABGROUPMAPS M ")
               + QStringLiteral(" WHERE %1 = M.CONTACT_ID AND M.GROUP_ID = ?").arg(idText)
               + QStringLiteral(" AND M.CONTACT_TYPE = 'S' ") + erpPart;
    };
    return SqlText{
        .sqlServer = sharedPart(QStringLiteral("CAST(C.ID AS VARCHAR(20))"), QStringLiteral("CAST(C.ID AS VARCHAR(20))"),
                                QStringLiteral("(ISNULL(FNAME,'') + ' ' + ISNULL(MNAME,'') + ' ' + ISNULL(LNAME,''))"),
                                QStringLiteral("(ISNULL(COUNTRYCODE,'') + ' ' + ISNULL(MOBILENO,''))")),
        .oracle = sharedPart(QStringLiteral("TO_CHAR(ID)"), QStringLiteral("TO_CHAR(C.ID)"),
                             QStringLiteral("(NVL(FNAME,'') || ' ' || NVL(MNAME,'') || ' ' || NVL(LNAME,''))"),
                             QStringLiteral("(NVL(COUNTRYCODE,'') || ' ' || NVL(MOBILENO,''))")),
        .mySql = sharedPart(QStringLiteral("CAST(C.ID AS CHAR)"), QStringLiteral("CAST(C.ID AS CHAR)"),
                            QStringLiteral("CONCAT(IFNULL(FNAME,''),' ',IFNULL(MNAME,''),' ',IFNULL(LNAME,''))"),
                            QStringLiteral("CONCAT(IFNULL(COUNTRYCODE,''),' ',IFNULL(MOBILENO,''))")),
    };
}

} // namespace

ContactGridSql::ContactGridSql(Kind kind, const QString &dbType) : m_kind(kind), m_dbType(dbType)
{
}

QString ContactGridSql::listing() const
{
    switch (m_kind) {
    case Kind::SharedFolder: return sharedFolderListing().forWord(m_dbType);
    case Kind::MappedFolder: return mappedFolderListing().forWord(m_dbType);
    case Kind::Group: return groupListing().forWord(m_dbType);
    }
    return QString();
}

QVariantList ContactGridSql::listingValues(qint32 id) const
{
    return m_kind == Kind::MappedFolder ? QVariantList{id} : QVariantList{id, id};
}

QStringList ContactGridSql::countStatements() const
{
    switch (m_kind) {
    case Kind::SharedFolder: return {contactsCountStatement(), groupsCountStatement()};
    case Kind::MappedFolder: return {mappedContactsCountStatement()};
    case Kind::Group: return {groupMembersCountStatement()};
    }
    return {};
}

QString ContactGridSql::folderStatement()
{
    return QStringLiteral("SELECT * FROM SMS_ABFOLDERS WHERE ID = ?");
}

ContactGridSql::Kind ContactGridSql::folderKind(bool rowFound, const QString &type)
{
    return !rowFound || type == QLatin1String("S") ? Kind::SharedFolder : Kind::MappedFolder;
}

QString ContactGridSql::contactsCountStatement()
{
    return QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABCONTACTS WHERE FOLDER_ID = ?");
}

QString ContactGridSql::mappedContactsCountStatement()
{
    return QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = ")
           + QStringLiteral("(SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)");
}

QString ContactGridSql::groupsCountStatement()
{
    return QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABGROUPS WHERE FOLDER_ID = ? ");
}

QString ContactGridSql::groupMembersCountStatement()
{
    return QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?");
}
