#include "addressbook/AddressBookData.h"

#include "common/ErrorRecord.h"
#include "listing/ContactGridSql.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/db/SqlText.h"

#include <QSet>

namespace {

constexpr qint32 DatabaseError = qint32(0x80004005);

[[noreturn]] void fail(const QString &error, const char *sub)
{
    throw ErrorException(DatabaseError, error, QStringLiteral("QOVAAddressBook.%1").arg(QString::fromLatin1(sub)));
}

// Rolls back unless committed, so a failure halfway leaves nothing behind.
class Transaction
{
public:
    explicit Transaction(DbConnection &db) : m_db(db)
    {
        if (!m_db.beginTransaction())
            fail(m_db.lastError(), "beginTransaction");
    }
    ~Transaction()
    {
        if (!m_done)
            m_db.rollback();
    }
    void commit()
    {
        if (!m_db.commit())
            fail(m_db.lastError(), "commit");
        m_done = true;
    }

private:
    DbConnection &m_db;
    bool m_done = false;
};

SqlText idAsText(const QString &column)
{
    return SqlText{.sqlServer = QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(column),
                   .oracle = QStringLiteral("TO_CHAR(%1)").arg(column),
                   .mySql = QStringLiteral("CAST(%1 AS CHAR)").arg(column)};
}

// The shared contacts' columns in EntryField order, the name and number
// joined as the console's grid shows them; `a` is the table's alias and dot.
QString contactColumns(DBType::Dialect dialect, const QString &a, const QString &id)
{
    const SqlText name{
        .sqlServer = QStringLiteral("(ISNULL(%1FNAME,'') + ' ' + ISNULL(%1MNAME,'') + ' ' + ISNULL(%1LNAME,''))"),
        .oracle = QStringLiteral("(NVL(%1FNAME,'') || ' ' || NVL(%1MNAME,'') || ' ' || NVL(%1LNAME,''))"),
        .mySql = QStringLiteral("CONCAT(IFNULL(%1FNAME,''),' ',IFNULL(%1MNAME,''),' ',IFNULL(%1LNAME,''))")};
    const SqlText mobile{.sqlServer = QStringLiteral("(ISNULL(%1COUNTRYCODE,'') + ' ' + ISNULL(%1MOBILENO,''))"),
                         .oracle = QStringLiteral("(NVL(%1COUNTRYCODE,'') || ' ' || NVL(%1MOBILENO,''))"),
                         .mySql = QStringLiteral("CONCAT(IFNULL(%1COUNTRYCODE,''),' ',IFNULL(%1MOBILENO,''))")};
    return id + QStringLiteral(" AS ID, ") + name.forDialect(dialect).arg(a) + QStringLiteral(" AS NAME, ")
           + mobile.forDialect(dialect).arg(a)
           + QStringLiteral(" AS MOBILENO, 1 AS CONTACTTYPE, %1FNAME AS FNAME, %1MNAME AS MNAME, %1LNAME AS LNAME, "
                            "%1MOBILENO AS NUMBER")
                 .arg(a);
}

const QString ErpColumns =
    QStringLiteral(" 3 AS CONTACTTYPE, NULL AS FNAME, NULL AS MNAME, NULL AS LNAME, MOBILENO AS NUMBER");

QString sharedFolderSql(DBType::Dialect dialect, bool groups)
{
    QString sql = QStringLiteral("SELECT ") + contactColumns(dialect, QString(), QStringLiteral("ID"))
                  + QStringLiteral(" FROM SMS_ABCONTACTS WHERE FOLDER_ID = ?");
    if (groups)
        sql += QStringLiteral(" UNION SELECT ID, NAME, '' AS MOBILENO, 2 AS CONTACTTYPE, NULL AS FNAME, "
                              "NULL AS MNAME, NULL AS LNAME, NULL AS NUMBER FROM SMS_ABGROUPS WHERE FOLDER_ID = ?");
    return sql + QStringLiteral(" ORDER BY NAME");
}

QString mappedFolderSql()
{
    return QStringLiteral("SELECT CODE AS ID, NAME, MOBILENO,") + ErpColumns
           + QStringLiteral(" FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = "
                            "(SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)");
}

// Membership rows hold shared ids as text beside ERP codes, so the shared
// part compares the id as text.
QString groupSql(DBType::Dialect dialect, bool erp)
{
    QString sql = QStringLiteral("SELECT ")
                  + contactColumns(dialect, QStringLiteral("C."), idAsText(QStringLiteral("C.ID")).forDialect(dialect))
                  + QStringLiteral(" FROM SMS_ABCONTACTS C, SMS_ABGROUPMAPS M WHERE ")
                  + idAsText(QStringLiteral("C.ID")).forDialect(dialect)
                  + QStringLiteral(" = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'S'");
    if (erp)
        sql += QStringLiteral(" UNION SELECT CODE, C.NAME, MOBILENO,") + ErpColumns
               + QStringLiteral(" FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, SMS_ABFOLDERS F"
                                " WHERE C.CODE = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'R'"
                                " AND F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY");
    return sql + QStringLiteral(" ORDER BY NAME");
}

QVariant text(const QString &value)
{
    return value.trimmed();
}

QVariant date(const std::optional<QDate> &value)
{
    return value && value->isValid() ? QVariant(value->toString(QStringLiteral("yyyyMMdd")))
                                     : DbCommand::null<QString>();
}

const QStringList ContactColumns = {
    QStringLiteral("FNAME"),     QStringLiteral("MNAME"),       QStringLiteral("LNAME"),
    QStringLiteral("MOBILENO"),  QStringLiteral("COUNTRYCODE"), QStringLiteral("EMAIL"),
    QStringLiteral("ADDRESS"),   QStringLiteral("ORGANISATION"), QStringLiteral("SEX"),
    QStringLiteral("AGE"),       QStringLiteral("CITY"),        QStringLiteral("STATE"),
    QStringLiteral("COUNTRY"),   QStringLiteral("ZIP"),         QStringLiteral("HOMEPHONE"),
    QStringLiteral("OFFICEPHONE"), QStringLiteral("FAX"),       QStringLiteral("BIRTHDAY"),
    QStringLiteral("ANNIVERSARY"), QStringLiteral("HOBBY"),
};

// The values of ContactColumns, in order.
QVariantList contactValues(const ContactRecord &c)
{
    return {text(c.firstName), text(c.middleName), text(c.lastName), text(c.mobileNo), text(c.countryCode),
            text(c.email),     text(c.address),    text(c.organisation), text(c.sex), c.age,
            text(c.city),      text(c.state),      text(c.country), text(c.zip), text(c.homePhone),
            text(c.officePhone), text(c.fax),      date(c.birthday), date(c.anniversary), text(c.hobby)};
}

// One row through the dialect's insert; the id the database gave it.
qint32 insertRow(DbConnection &db, const char *table, const QStringList &columns, const QVariantList &values,
                 const char *sub)
{
    DbInsertCommand insert(db);
    if (!insert.prepare(QString::fromLatin1(table), columns))
        fail(insert.lastError(), sub);
    const std::optional<qint64> id = insert.execute(values);
    if (!id)
        fail(insert.lastError(), sub);
    return qint32(*id);
}

std::optional<QDate> dateOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const QDate d = value.toDate();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

AddressBookData::AddressBookData(DbConnection &db, const QString &dbType) : m_db(db), m_dbType(dbType.toUpper())
{
}

QString AddressBookData::userStatement()
{
    return QStringLiteral("SELECT ADMIN FROM SMS_USERS WHERE DISABLED = 0 AND DELETED = 0 AND ID = ?");
}

AddressBookData::UserRights AddressBookData::userRights(qint32 userId)
{
    const std::optional<DbResultSet> rows = m_db.query(userStatement(), {userId});
    if (!rows)
        fail(m_db.lastError(), "userRights");
    if (rows->isEof())
        return UserRights::Missing;
    bool ok = false;
    const int admin = rows->toInt(QStringLiteral("ADMIN"), 0, &ok);
    return ok && admin != 0 ? UserRights::Administrator : UserRights::User;
}

QList<AddressBookData::Folder> AddressBookData::folders()
{
    std::optional<DbResultSet> rows = m_db.query(
        QStringLiteral("SELECT ID, NAME, TYPE, REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS "
                       "WHERE TYPE = 'S' OR TYPE = 'R' ORDER BY NAME"));
    if (!rows)
        fail(m_db.lastError(), "folders");
    QList<Folder> result;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        result.append({rows->toInt(QStringLiteral("ID")), rows->text(QStringLiteral("NAME")),
                       rows->text(QStringLiteral("TYPE")).trimmed(), rows->text(QStringLiteral("REMOTE_CONTACTS_CATEGORY"))});
    return result;
}

QList<AddressBookData::Group> AddressBookData::groups()
{
    std::optional<DbResultSet> rows =
        m_db.query(QStringLiteral("SELECT ID, NAME, FOLDER_ID FROM SMS_ABGROUPS ORDER BY NAME"));
    if (!rows)
        fail(m_db.lastError(), "groups");
    QList<Group> result;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        result.append({rows->toInt(QStringLiteral("ID")), rows->text(QStringLiteral("NAME")),
                       rows->toInt(QStringLiteral("FOLDER_ID"))});
    return result;
}

QString AddressBookData::entrySql(const AddressBookNode &node, const QString &dbType, EntryFilter filter)
{
    const DBType::Dialect dialect = DBType::dialectOf(dbType);
    if (dialect == DBType::Dialect::Other)
        return QString();
    switch (node.kind) {
    case AddressBookNode::Kind::Root:
    case AddressBookNode::Kind::SharedFolder: return sharedFolderSql(dialect, filter.groups);
    case AddressBookNode::Kind::MappedFolder: return filter.erp ? mappedFolderSql() : QString();
    case AddressBookNode::Kind::Group: return groupSql(dialect, filter.erp);
    case AddressBookNode::Kind::Invalid: break;
    }
    return QString();
}

QVariantList AddressBookData::entryValues(const AddressBookNode &node, EntryFilter filter)
{
    const bool twice = (node.holdsSharedEntries() && filter.groups) || (node.kind == AddressBookNode::Kind::Group && filter.erp);
    return twice ? QVariantList{node.id, node.id} : QVariantList{node.id};
}

RecipientEntry AddressBookData::entryOf(const QVariantList &fields)
{
    if (fields.size() < EntryFieldCount)
        return {};
    const QString id = fields.at(IdField).toString();
    switch (fields.at(ContactTypeField).toInt()) {
    case 1:
        return {RecipientEntry::Kind::SharedContact, id,
                RecipientEntry::contactName(fields.at(FirstNameField).toString(), fields.at(MiddleNameField).toString(),
                                            fields.at(LastNameField).toString()),
                fields.at(NumberField).toString().trimmed()};
    case 2: return {RecipientEntry::Kind::SharedGroup, id, fields.at(NameField).toString().trimmed(), QString()};
    case 3:
        return {RecipientEntry::Kind::ErpContact, id, fields.at(NameField).toString().trimmed(),
                fields.at(NumberField).toString().trimmed()};
    default: return {};
    }
}

QList<RecipientEntry> AddressBookData::entries(const AddressBookNode &node, EntryFilter filter)
{
    const QString sql = entrySql(node, m_dbType, filter);
    if (sql.isEmpty())
        return {};
    std::optional<DbResultSet> rows = m_db.query(sql, entryValues(node, filter));
    if (!rows)
        fail(m_db.lastError(), "entries");
    QList<RecipientEntry> result;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        QVariantList fields;
        for (int f = 0; f < EntryFieldCount; ++f)
            fields << rows->value(f);
        result << entryOf(fields);
    }
    return result;
}

qint64 AddressBookData::expectedCount(const AddressBookNode &node)
{
    QStringList statements;
    switch (node.kind) {
    case AddressBookNode::Kind::Root:
    case AddressBookNode::Kind::SharedFolder:
        statements = ContactGridSql(ContactGridSql::Kind::SharedFolder, m_dbType).countStatements();
        break;
    case AddressBookNode::Kind::MappedFolder:
        statements = ContactGridSql(ContactGridSql::Kind::MappedFolder, m_dbType).countStatements();
        break;
    case AddressBookNode::Kind::Group:
        statements = ContactGridSql(ContactGridSql::Kind::Group, m_dbType).countStatements();
        break;
    case AddressBookNode::Kind::Invalid: return 0;
    }
    qint64 total = 0;
    for (const QString &statement : statements) {
        std::optional<DbResultSet> rows = m_db.query(statement, {node.id});
        if (!rows)
            fail(m_db.lastError(), "expectedCount");
        if (!rows->isEof())
            total += rows->toLongLong(QStringLiteral("TOTALRECORDS"));
    }
    return total;
}

ContactRecord AddressBookData::contact(qint32 id)
{
    std::optional<DbResultSet> rows = m_db.query(QStringLiteral("SELECT * FROM SMS_ABCONTACTS WHERE ID = ?"), {id});
    if (!rows)
        fail(m_db.lastError(), "contact");
    if (rows->isEof())
        fail(QStringLiteral("The contact %1 does not exist.").arg(id), "contact");
    const auto t = [&](const char *column) { return rows->text(QString::fromLatin1(column)).trimmed(); };
    ContactRecord c;
    c.id = rows->toInt(QStringLiteral("ID"));
    c.folderId = rows->toInt(QStringLiteral("FOLDER_ID"));
    c.firstName = t("FNAME");
    c.middleName = t("MNAME");
    c.lastName = t("LNAME");
    c.mobileNo = t("MOBILENO");
    c.countryCode = t("COUNTRYCODE");
    c.email = t("EMAIL");
    c.address = t("ADDRESS");
    c.organisation = t("ORGANISATION");
    c.sex = t("SEX").toUpper();
    c.age = rows->toInt(QStringLiteral("AGE"));
    c.city = t("CITY");
    c.state = t("STATE");
    c.country = t("COUNTRY");
    c.zip = t("ZIP");
    c.homePhone = t("HOMEPHONE");
    c.officePhone = t("OFFICEPHONE");
    c.fax = t("FAX");
    c.birthday = dateOf(rows->value(QStringLiteral("BIRTHDAY")));
    c.anniversary = dateOf(rows->value(QStringLiteral("ANNIVERSARY")));
    c.hobby = t("HOBBY");
    return c;
}

qint32 AddressBookData::insertContact(const ContactRecord &contact)
{
    return insertRow(m_db, "SMS_ABCONTACTS", QStringList{QStringLiteral("USER_ID"), QStringLiteral("FOLDER_ID")} + ContactColumns,
                     QVariantList{0, contact.folderId} + contactValues(contact), "insertContact");
}

void AddressBookData::updateContact(const ContactRecord &contact)
{
    QStringList assignments;
    for (const QString &column : ContactColumns)
        assignments << column + QStringLiteral(" = ?");
    if (!m_db.execute(QStringLiteral("UPDATE SMS_ABCONTACTS SET ") + assignments.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE ID = ?"),
                      contactValues(contact) << contact.id))
        fail(m_db.lastError(), "updateContact");
}

void AddressBookData::deleteContacts(const QList<qint32> &ids)
{
    QList<RecipientEntry> entries;
    for (const qint32 id : ids)
        entries.append({RecipientEntry::Kind::SharedContact, QString::number(id), QString(), QString()});
    deleteEntries(entries);
}

void AddressBookData::deleteEntries(const QList<RecipientEntry> &entries)
{
    Transaction transaction(m_db);
    for (const RecipientEntry &entry : entries) {
        const qint32 id = entry.id.toInt();
        bool done = true;
        if (entry.kind == RecipientEntry::Kind::SharedContact)
            done = m_db.execute(QStringLiteral("DELETE FROM SMS_ABGROUPMAPS WHERE CONTACT_TYPE = 'S' AND CONTACT_ID = ?"),
                                {QString::number(id)})
                   && m_db.execute(QStringLiteral("DELETE FROM SMS_ABCONTACTS WHERE ID = ?"), {id});
        else if (entry.kind == RecipientEntry::Kind::SharedGroup)
            done = m_db.execute(QStringLiteral("DELETE FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?"), {id})
                   && m_db.execute(QStringLiteral("DELETE FROM SMS_ABGROUPS WHERE ID = ?"), {id});
        if (!done)
            fail(m_db.lastError(), "deleteEntries");
    }
    transaction.commit();
}

qint32 AddressBookData::insertFolder(const QString &name)
{
    return insertRow(m_db, "SMS_ABFOLDERS",
                     {QStringLiteral("TYPE"), QStringLiteral("NAME"), QStringLiteral("PARENTFOLDERID"), QStringLiteral("USER_ID")},
                     {QStringLiteral("S"), name.trimmed(), 0, 0}, "insertFolder");
}

QList<AddressBookData::Category> AddressBookData::unmappedCategories()
{
    std::optional<DbResultSet> rows = m_db.query(QStringLiteral(
        "SELECT CATEGORY, DESCRIPTION FROM KVS$CONTACTS_CATEGORY WHERE CATEGORY NOT IN "
        "(SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE REMOTE_CONTACTS_CATEGORY IS NOT NULL) "
        "ORDER BY CATEGORY"));
    if (!rows)
        fail(m_db.lastError(), "unmappedCategories");
    QList<Category> result;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        result.append({rows->text(QStringLiteral("CATEGORY")), rows->text(QStringLiteral("DESCRIPTION"))});
    return result;
}

qint32 AddressBookData::insertMappedFolder(const QString &category)
{
    bool unmapped = false;
    for (const Category &c : unmappedCategories())
        unmapped = unmapped || c.category == category;
    if (!unmapped)
        fail(QStringLiteral("The category %1 is unknown or has its folder already.").arg(category), "insertMappedFolder");
    return insertRow(m_db, "SMS_ABFOLDERS",
                     {QStringLiteral("TYPE"), QStringLiteral("NAME"), QStringLiteral("PARENTFOLDERID"),
                      QStringLiteral("USER_ID"), QStringLiteral("REMOTE_CONTACTS_CATEGORY")},
                     {QStringLiteral("R"), QString::fromLatin1(MappedFolderPrefix) + category, 0, 0, category},
                     "insertMappedFolder");
}

void AddressBookData::renameFolder(qint32 id, const QString &name)
{
    if (!m_db.execute(QStringLiteral("UPDATE SMS_ABFOLDERS SET NAME = ? WHERE ID = ? AND TYPE = 'S'"), {name.trimmed(), id}))
        fail(m_db.lastError(), "renameFolder");
}

AddressBookData::FolderDeletion AddressBookData::deleteFolder(qint32 id)
{
    const auto count = [&](const QString &sql) {
        const std::optional<DbResultSet> rows = m_db.query(sql, {id});
        if (!rows)
            fail(m_db.lastError(), "deleteFolder");
        return rows->isEof() ? 0 : rows->toLongLong(QStringLiteral("TOTALRECORDS"));
    };
    if (count(QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABFOLDERS WHERE ID = ? AND (TYPE = 'S' OR TYPE = 'R')")) == 0)
        return FolderDeletion::Missing;
    if (count(ContactGridSql::contactsCountStatement()) + count(ContactGridSql::groupsCountStatement()) > 0)
        return FolderDeletion::HoldsEntries;
    // The group listings show an ERP member only while some folder maps its category.
    if (count(QStringLiteral(
            "SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABFOLDERS F, V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M "
            "WHERE F.ID = ? AND F.TYPE = 'R' AND C.CATEGORY = F.REMOTE_CONTACTS_CATEGORY AND M.CONTACT_TYPE = 'R' "
            "AND M.CONTACT_ID = C.CODE AND NOT EXISTS (SELECT 1 FROM SMS_ABFOLDERS O "
            "WHERE O.ID <> F.ID AND O.REMOTE_CONTACTS_CATEGORY = C.CATEGORY)"))
        > 0)
        return FolderDeletion::CategoryStillNeeded;
    if (!m_db.execute(QStringLiteral("DELETE FROM SMS_ABFOLDERS WHERE ID = ?"), {id}))
        fail(m_db.lastError(), "deleteFolder");
    return FolderDeletion::Deleted;
}

qint32 AddressBookData::insertGroup(const QString &name, qint32 folderId)
{
    if (folderId != 0) {
        const std::optional<DbResultSet> rows =
            m_db.query(QStringLiteral("SELECT ID FROM SMS_ABFOLDERS WHERE ID = ? AND TYPE = 'S'"), {folderId});
        if (!rows)
            fail(m_db.lastError(), "insertGroup");
        if (rows->isEof())
            fail(QStringLiteral("The folder %1 is no shared folder.").arg(folderId), "insertGroup");
    }
    return insertRow(m_db, "SMS_ABGROUPS", {QStringLiteral("NAME"), QStringLiteral("FOLDER_ID"), QStringLiteral("USER_ID")},
                     {name.trimmed(), folderId, 0}, "insertGroup");
}

void AddressBookData::renameGroup(qint32 id, const QString &name)
{
    if (!m_db.execute(QStringLiteral("UPDATE SMS_ABGROUPS SET NAME = ? WHERE ID = ?"), {name.trimmed(), id}))
        fail(m_db.lastError(), "renameGroup");
}

void AddressBookData::deleteGroups(const QList<qint32> &ids)
{
    QList<RecipientEntry> entries;
    for (const qint32 id : ids)
        entries.append({RecipientEntry::Kind::SharedGroup, QString::number(id), QString(), QString()});
    deleteEntries(entries);
}

namespace {

QString memberType(const RecipientEntry &entry)
{
    switch (entry.kind) {
    case RecipientEntry::Kind::SharedContact: return QStringLiteral("S");
    case RecipientEntry::Kind::ErpContact: return QStringLiteral("R");
    default: return QString();
    }
}

} // namespace

int AddressBookData::addMembers(qint32 groupId, const QList<RecipientEntry> &members)
{
    Transaction transaction(m_db);
    int added = 0;
    for (const RecipientEntry &member : members) {
        const QString type = memberType(member);
        if (type.isEmpty() || member.id.trimmed().isEmpty())
            continue;
        const QVariantList key{groupId, type, member.id.trimmed()};
        const std::optional<DbResultSet> rows = m_db.query(
            QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABGROUPMAPS "
                           "WHERE GROUP_ID = ? AND CONTACT_TYPE = ? AND CONTACT_ID = ?"),
            key);
        if (!rows)
            fail(m_db.lastError(), "addMembers");
        if (!rows->isEof() && rows->toLongLong(QStringLiteral("TOTALRECORDS")) > 0)
            continue;
        if (!m_db.execute(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_TYPE, CONTACT_ID) VALUES (?, ?, ?)"),
                          key))
            fail(m_db.lastError(), "addMembers");
        ++added;
    }
    transaction.commit();
    return added;
}

void AddressBookData::removeMembers(qint32 groupId, const QList<RecipientEntry> &members)
{
    Transaction transaction(m_db);
    for (const RecipientEntry &member : members) {
        const QString type = memberType(member);
        if (type.isEmpty())
            continue;
        if (!m_db.execute(QStringLiteral("DELETE FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? AND CONTACT_TYPE = ? AND CONTACT_ID = ?"),
                          {groupId, type, member.id.trimmed()}))
            fail(m_db.lastError(), "removeMembers");
    }
    transaction.commit();
}
