#include "server/compose/RecipientSql.h"

#include "platform/db/SqlText.h"

namespace {

// The number shown for a shared contact: the country code and a blank, left
// trimmed, then the number; the number alone without a country code.
SqlText display(const QString &prefix)
{
    return {.sqlServer = QStringLiteral("(LTRIM(ISNULL(COUNTRYCODE,'') + ' ') + %1MOBILENO)").arg(prefix),
            .oracle = QStringLiteral("(LTRIM(COUNTRYCODE || ' ') || %1MOBILENO)").arg(prefix),
            .mySql = QStringLiteral("CONCAT(LTRIM(CONCAT(IFNULL(COUNTRYCODE,''),' ')),IFNULL(%1MOBILENO,''))")
                         .arg(prefix)};
}

// A shared contact's ID as text, so that the text CONTACT_ID of the map rows
// is never converted to a number.
SqlText idAsText(const QString &column)
{
    return {.sqlServer = QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(column),
            .oracle = QStringLiteral("TO_CHAR(%1)").arg(column),
            .mySql = QStringLiteral("CAST(%1 AS CHAR)").arg(column)};
}

QString folderListing(const QString &dbType, const QString &folderCondition)
{
    return QStringLiteral("SELECT ID, NAME AS FNAME, '' AS MOBILENO, 'SGR' AS TYPE, '' AS COUNTRYCODE , "
                          " 2 AS CONTACTTYPE , '' AS MOBILE_DISPLAY FROM SMS_ABGROUPS WHERE ")
        + folderCondition + QStringLiteral(" UNION ")
        + QStringLiteral(" SELECT ID, FNAME, MOBILENO, 'SCN' AS TYPE, COUNTRYCODE , ")
        + QStringLiteral(" 0 AS CONTACTTYPE , ") + display({}).forWord(dbType)
        + QStringLiteral(" AS MOBILE_DISPLAY  FROM SMS_ABCONTACTS ") + QStringLiteral(" WHERE") + folderCondition
        + QStringLiteral(" ORDER BY FNAME");
}

} // namespace

RecipientSql::RecipientSql(const QString &nodeKey, const QString &dbType)
    : m_dbType(dbType)
{
    const QString key = nodeKey.trimmed();
    if (key == QLatin1String("SHARED")) {
        m_kind = Kind::Shared;
        return;
    }
    const QString type = nodeKey.left(4);
    m_id = nodeKey.mid(4);
    if (type == QLatin1String("SFLD"))
        m_kind = Kind::SharedFolder;
    else if (type == QLatin1String("RFLD"))
        m_kind = Kind::MappedFolder;
    else if (type == QLatin1String("SHGR"))
        m_kind = Kind::Group;
}

QString RecipientSql::listing() const
{
    if (m_kind == Kind::None || display({}).forWord(m_dbType).isEmpty())
        return {};
    switch (m_kind) {
    case Kind::Shared:
        return folderListing(m_dbType, QStringLiteral(" FOLDER_ID = 0"));
    case Kind::SharedFolder:
        return folderListing(m_dbType, QStringLiteral(" FOLDER_ID = ?"));
    case Kind::MappedFolder:
        return QStringLiteral("SELECT CODE, NAME AS FNAME, MOBILENO,'RCN' AS TYPE, '' AS COUNTRYCODE, "
                              "1 AS CONTACTTYPE, MOBILENO AS MOBILE_DISPLAY "
                              " FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = "
                              " (SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)");
    case Kind::Group:
        return QStringLiteral("SELECT ") + idAsText(QStringLiteral("A.ID")).forWord(m_dbType)
            + QStringLiteral(" AS ID, A.FNAME, A.MOBILENO, 'SCN' AS TYPE, COUNTRYCODE , ")
            + QStringLiteral(" 1 AS CONTACTTYPE , ") + display(QStringLiteral("A.")).forWord(m_dbType)
            + QStringLiteral(" AS MOBILE_DISPLAY ")
            + QStringLiteral(" FROM SMS_ABCONTACTS A,  SMS_ABGROUPS B, SMS_ABGROUPMAPS C WHERE B.ID = ? ")
            + QStringLiteral(" AND B.ID = C.GROUP_ID  AND ") + idAsText(QStringLiteral("A.ID")).forWord(m_dbType)
            + QStringLiteral(" = C.CONTACT_ID AND C.CONTACT_TYPE = 'S' UNION ")
            + QStringLiteral("SELECT CODE, C.NAME, MOBILENO, 'RCN' AS TYPE, '' AS COUNTRYCODE, 1 AS CONTACTTYPE, "
                             "MOBILENO AS MOBILE_DISPLAY ")
            + QStringLiteral("FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, SMS_ABFOLDERS F ")
            + QStringLiteral("WHERE C.CODE = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'R' AND ")
            + QStringLiteral("F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY  ORDER BY FNAME");
    case Kind::None:
        break;
    }
    return {};
}

QVariantList RecipientSql::values() const
{
    bool ok = false;
    const qint32 id = m_id.trimmed().toInt(&ok);
    // Keys come from the tree's own ids; any other text matches no row.
    const QVariant value = ok ? id : -1;
    switch (m_kind) {
    case Kind::SharedFolder:
        return {value, value};
    case Kind::MappedFolder:
        return {value};
    case Kind::Group:
        return {value, value};
    default:
        return {};
    }
}

QString RecipientSql::sharedMembers(const QString &dbType)
{
    const QString id = idAsText(QStringLiteral("ID")).forWord(dbType);
    if (id.isEmpty())
        return {};
    return QStringLiteral("SELECT MOBILENO,FNAME,COUNTRYCODE FROM SMS_ABCONTACTS WHERE ") + id
        + QStringLiteral(" IN (SELECT CONTACT_ID FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? AND CONTACT_TYPE = 'S')");
}

QString RecipientSql::erpMembers()
{
    return QStringLiteral("SELECT C.MOBILENO, C.NAME AS FNAME, '' AS COUNTRYCODE FROM V_KVS$REMOTE_CONTACTS C "
                          "WHERE C.CODE IN (SELECT CONTACT_ID FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? "
                          "AND CONTACT_TYPE = 'R') AND EXISTS (SELECT 1 FROM SMS_ABFOLDERS F "
                          "WHERE F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY)");
}

QString RecipientSql::sharedFolders()
{
    return QStringLiteral("SELECT ID , NAME , PARENTFOLDERID FROM SMS_ABFOLDERS WHERE TYPE = 'S'");
}

QString RecipientSql::mappedFolders()
{
    return QStringLiteral("SELECT ID, NAME, PARENTFOLDERID, REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE TYPE = 'R'");
}

QString RecipientSql::groups()
{
    return QStringLiteral("SELECT ID,NAME,FOLDER_ID FROM SMS_ABGROUPS");
}
