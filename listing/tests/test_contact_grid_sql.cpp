#include "listing/ContactGridSql.h"
#include "platform/db/DbConnection.h"
#include "testing/db/TestDatabase.h"

#include <gtest/gtest.h>

using Kind = ContactGridSql::Kind;

TEST(ContactGridSql, ListingTextsPerDialect)
{
    const QString sharedTail = QStringLiteral(" WHERE FOLDER_ID = ? UNION  SELECT ID , NAME , '' AS MOBILENO , 2 AS CONTACTTYPE "
                                              "FROM SMS_ABGROUPS  WHERE FOLDER_ID = ? ORDER BY NAME");
    const QString mapped = QStringLiteral("SELECT CODE, NAME, MOBILENO, 3 AS CONTACTTYPE  FROM V_KVS$REMOTE_CONTACTS "
                                          "WHERE CATEGORY =  (SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)");
    const QString erpMembers = QStringLiteral(
        " UNION  SELECT CODE, C.NAME, MOBILENO, 3 AS CONTACTTYPE  FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, "
        "SMS_ABFOLDERS F  WHERE C.CODE = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'R' AND  "
        "F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY  ORDER BY NAME");
    const struct {
        Kind kind;
        const char *dbType;
        QString expected;
    } cases[] = {
        {Kind::SharedFolder, "ORACLE",
         QStringLiteral("SELECT ID , (NVL(FNAME,'') || ' ' || NVL(MNAME,'') || ' ' || NVL(LNAME,'')) AS NAME ,  "
                        "(NVL(COUNTRYCODE,'') || ' ' || NVL(MOBILENO,'')) AS MOBILENO  , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
             + sharedTail},
        {Kind::SharedFolder, "SQL",
         QStringLiteral("SELECT ID , (ISNULL(FNAME,'') + ' ' + ISNULL(MNAME,'') + ' ' + ISNULL(LNAME,'')) AS NAME  ,  "
                        "(ISNULL(COUNTRYCODE,'') + ' ' + ISNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
             + sharedTail},
        {Kind::SharedFolder, "mysql",
         QStringLiteral("SELECT ID , CONCAT(IFNULL(FNAME,''),' ',IFNULL(MNAME,''),' ',IFNULL(LNAME,'')) AS NAME ,  "
                        "CONCAT(IFNULL(COUNTRYCODE,''),' ',IFNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS")
             + sharedTail},
        {Kind::MappedFolder, "ORACLE", mapped},
        {Kind::MappedFolder, "SQL", mapped},
        {Kind::MappedFolder, "MYSQL", mapped},
        // the shared members compare the id as text, never an ERP code as a number
        {Kind::Group, "ORACLE",
         QStringLiteral("SELECT TO_CHAR(ID), (NVL(FNAME,'') || ' ' || NVL(MNAME,'') || ' ' || NVL(LNAME,'')) AS NAME ,  "
                        "(NVL(COUNTRYCODE,'') || ' ' || NVL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM SMS_ABCONTACTS "
                        "C,SMS_ABGROUPMAPS M  WHERE TO_CHAR(C.ID) = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'S' ")
             + erpMembers},
        {Kind::Group, "SQL",
         QStringLiteral("SELECT CAST(C.ID AS VARCHAR(20)), (ISNULL(FNAME,'') + ' ' + ISNULL(MNAME,'') + ' ' + ISNULL(LNAME,'')) "
                        "AS NAME ,  (ISNULL(COUNTRYCODE,'') + ' ' + ISNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM "
                        "SMS_ABCONTACTS C,SMS_ABGROUPMAPS M  WHERE CAST(C.ID AS VARCHAR(20)) = M.CONTACT_ID AND M.GROUP_ID = ? "
                        "AND M.CONTACT_TYPE = 'S' ")
             + erpMembers},
        {Kind::Group, "MYSQL",
         QStringLiteral("SELECT CAST(C.ID AS CHAR), CONCAT(IFNULL(FNAME,''),' ',IFNULL(MNAME,''),' ',IFNULL(LNAME,'')) AS NAME ,  "
                        "CONCAT(IFNULL(COUNTRYCODE,''),' ',IFNULL(MOBILENO,'')) AS MOBILENO , 1 AS CONTACTTYPE FROM "
                        "SMS_ABCONTACTS C,SMS_ABGROUPMAPS M  WHERE CAST(C.ID AS CHAR) = M.CONTACT_ID AND M.GROUP_ID = ? "
                        "AND M.CONTACT_TYPE = 'S' ")
             + erpMembers},
        {Kind::SharedFolder, "FOXPRO", QString()},
        {Kind::Group, "", QString()},
    };
    for (const auto &c : cases) {
        const ContactGridSql sql(c.kind, QString::fromLatin1(c.dbType));
        EXPECT_EQ(sql.listing(), c.expected) << c.dbType << " kind " << int(c.kind);
        // one bound id for each place
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(sql.listingValues(7).size(), c.expected.count(u'?')) << c.dbType;
        }
    }
}

TEST(ContactGridSql, CountCommandsAndFolderKind)
{
    EXPECT_EQ(ContactGridSql(Kind::SharedFolder, QStringLiteral("SQL")).countStatements(),
              (QStringList{QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABCONTACTS WHERE FOLDER_ID = ?"),
                           QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABGROUPS WHERE FOLDER_ID = ? ")}));
    EXPECT_EQ(ContactGridSql(Kind::MappedFolder, QStringLiteral("SQL")).countStatements(),
              QStringList{QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM V_KVS$REMOTE_CONTACTS WHERE CATEGORY = "
                                         "(SELECT REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS WHERE ID = ?)")});
    EXPECT_EQ(ContactGridSql(Kind::Group, QStringLiteral("ORACLE")).countStatements(),
              QStringList{QStringLiteral("SELECT COUNT(1) AS TOTALRECORDS FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?")});

    const struct {
        bool found;
        const char *type;
        Kind kind;
    } folders[] = {
        {false, "", Kind::SharedFolder}, {true, "S", Kind::SharedFolder}, {true, "R", Kind::MappedFolder},
        {true, "L", Kind::MappedFolder}, {true, "", Kind::MappedFolder},  {true, "s", Kind::MappedFolder},
    };
    for (const auto &f : folders)
        EXPECT_EQ(ContactGridSql::folderKind(f.found, QString::fromLatin1(f.type)), f.kind) << f.found << f.type;
}

namespace {

struct Listed {
    QString id, name, number;
    int type;
    bool operator==(const Listed &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Listed &l)
{
    return out << l.id.toStdString() << "|" << l.name.toStdString() << "|" << l.number.toStdString() << "|" << l.type;
}

std::vector<Listed> listAll(DbConnection &connection, Kind kind, qint32 id)
{
    const ContactGridSql sql(kind, QStringLiteral("MYSQL"));
    auto rows = connection.query(sql.listing(), sql.listingValues(id));
    EXPECT_TRUE(rows) << connection.lastError().toStdString();
    std::vector<Listed> out;
    if (!rows)
        return out;
    EXPECT_EQ(rows->fieldCount(), 4);
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext())
        out.push_back({rows->value(0).toString(), rows->value(1).toString(), rows->value(2).toString(), rows->value(3).toInt()});
    return out;
}

qint64 countAll(DbConnection &connection, Kind kind, qint32 id)
{
    qint64 total = 0;
    for (const QString &statement : ContactGridSql(kind, QStringLiteral("MYSQL")).countStatements()) {
        auto rows = connection.query(statement, {id});
        EXPECT_TRUE(rows) << connection.lastError().toStdString();
        if (rows)
            total += rows->toLongLong(QStringLiteral("TOTALRECORDS"));
    }
    return total;
}

} // namespace

TEST(ContactGridSql, MySqlListingsGiveTheAddressBookRows)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (ID, TYPE, NAME, PARENTFOLDERID, REMOTE_CONTACTS_CATEGORY) VALUES "
                           "(1, 'S', 'Staff', 0, NULL), (2, 'R', 'Customers', 0, 'CUSTOMER'), "
                           "(3, 'R', 'Customers again', 0, 'CUSTOMER')"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (ID, FOLDER_ID, FNAME, MNAME, LNAME, COUNTRYCODE, MOBILENO) VALUES "
                           "(1, 0, 'Zoe', NULL, 'Adams', '49', '1701'), (2, 0, 'anna', 'B', 'Berg', NULL, '1702'), "
                           "(3, 1, 'Carl', NULL, NULL, '44', NULL), (4, 0, 'Mia', '', 'Roth', '', '1704')"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPS (ID, NAME, FOLDER_ID) VALUES (1, 'Friends', 0), (2, 'Board', 1)"));
    // group 1: a shared member, an ERP member whose category two folders map,
    // an ERP member whose category no folder maps, and a code that is no number
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID, CONTACT_TYPE) VALUES "
                           "(1, '1', 'S'), (1, 'CUST000102', 'R'), (1, 'VEND000201', 'R'), (2, '3', 'S')"));
    DbConnection connection;
    ASSERT_TRUE(connection.open(db.connectionString())) << connection.lastError().toStdString();

    // the top level: contacts and groups mixed by name; a missing middle name
    // gives two blanks, a missing country code a leading one
    EXPECT_EQ(listAll(connection, Kind::SharedFolder, 0),
              (std::vector<Listed>{{"2", "anna B Berg", " 1702", 1},
                                   {"1", "Friends", "", 2},
                                   {"4", "Mia  Roth", " 1704", 1},
                                   {"1", "Zoe  Adams", "49 1701", 1}}));
    EXPECT_EQ(countAll(connection, Kind::SharedFolder, 0), 4);
    EXPECT_EQ(listAll(connection, Kind::SharedFolder, 1),
              (std::vector<Listed>{{"2", "Board", "", 2}, {"3", "Carl  ", "44 ", 1}}));
    EXPECT_TRUE(listAll(connection, Kind::SharedFolder, 99).empty());

    // the ERP view's rows as they stand, for the folder's category
    auto customers = listAll(connection, Kind::MappedFolder, 2);
    std::sort(customers.begin(), customers.end(), [](const Listed &a, const Listed &b) { return a.id < b.id; });
    EXPECT_EQ(customers, (std::vector<Listed>{{"CUST000101", "Asha Verma", "919800000101", 3},
                                              {"CUST000102", "Bruno Silva", "919800000102", 3},
                                              {"CUST000103", "Chen Wei", "919800000103", 3}}));
    EXPECT_EQ(countAll(connection, Kind::MappedFolder, 2), 3);

    // the ERP member once although two folders map its category; the
    // unmapped one is not listed but counted
    EXPECT_EQ(listAll(connection, Kind::Group, 1),
              (std::vector<Listed>{{"CUST000102", "Bruno Silva", "919800000102", 3}, {"1", "Zoe  Adams", "49 1701", 1}}));
    EXPECT_EQ(countAll(connection, Kind::Group, 1), 3);
    EXPECT_EQ(listAll(connection, Kind::Group, 2), (std::vector<Listed>{{"3", "Carl  ", "44 ", 1}}));
}
