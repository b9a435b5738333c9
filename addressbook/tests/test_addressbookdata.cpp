#include "AddressBookFixture.h"

#include "addressbook/AddressBookData.h"
#include "listing/ContactGridSql.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "processor/ProcessorSql.h"
#include "server/console/TreeBuilder.h"
#include "server/console/clsData.h"

#include <QCoreApplication>

namespace {

using Kind = RecipientEntry::Kind;
using Node = AddressBookNode;

class AddressBookDataTest : public LoadedAddressBookTest
{
protected:
    void SetUp() override
    {
        LoadedAddressBookTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_connection.open(m_db->connectionString())) << m_connection.lastError().toStdString();
        m_data = std::make_unique<AddressBookData>(m_connection, QStringLiteral("MYSQL"));
    }

    int mapRows(int groupId) { return count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?", {groupId}); }

    DbConnection m_connection;
    std::unique_ptr<AddressBookData> m_data;
};

ContactGridSql::Kind gridKind(const Node &node)
{
    switch (node.kind) {
    case Node::Kind::MappedFolder: return ContactGridSql::Kind::MappedFolder;
    case Node::Kind::Group: return ContactGridSql::Kind::Group;
    default: return ContactGridSql::Kind::SharedFolder;
    }
}

TEST_F(AddressBookDataTest, EntryListingsGiveTheConsoleGridsRowsInItsOrder)
{
    for (const Node node : {Node::root(), Node::sharedFolder(ids.staff), Node::mappedFolder(ids.customers),
                            Node::group(ids.everyone), Node::group(ids.staffTeam)}) {
        const ContactGridSql grid(gridKind(node), QStringLiteral("MYSQL"));
        const std::optional<DbResultSet> expected = m_connection.query(grid.listing(), grid.listingValues(node.id));
        const std::optional<DbResultSet> actual =
            m_connection.query(AddressBookData::entrySql(node, QStringLiteral("MYSQL")), AddressBookData::entryValues(node));
        ASSERT_TRUE(expected && actual) << m_connection.lastError().toStdString();
        ASSERT_EQ(actual->recordCount(), expected->recordCount()) << node.key().toStdString();
        ASSERT_GT(actual->recordCount(), 0);
        DbResultSet a = *actual, e = *expected;
        for (a.moveFirst(), e.moveFirst(); !a.isEof(); a.moveNext(), e.moveNext()) {
            for (int f = 0; f < 4; ++f)
                EXPECT_EQ(a.value(f).toString(), e.value(f).toString()) << node.key().toStdString() << " field " << f;
        }
        EXPECT_EQ(m_data->expectedCount(node) >= actual->recordCount(), true);
    }
}

TEST_F(AddressBookDataTest, EntriesCarryTheNameAsStoredAndTheNumberWithoutCountryCode)
{
    const QString alice = QString::number(ids.alice), carol = QString::number(ids.carol);
    // VEND000201's category has no folder, so the group does not list it.
    EXPECT_EQ(m_data->entries(Node::group(ids.everyone)),
              (QList<RecipientEntry>{{Kind::SharedContact, alice, "Alice Ann Archer", "447700900001"},
                                     {Kind::ErpContact, "CUST000101", "Asha Verma", "919800000101"},
                                     {Kind::SharedContact, carol, "Carol", ""}}));
    EXPECT_EQ(m_data->entries(Node::root()),
              (QList<RecipientEntry>{{Kind::SharedContact, alice, "Alice Ann Archer", "447700900001"},
                                     {Kind::SharedGroup, QString::number(ids.everyone), "Everyone", ""}}));
    EXPECT_EQ(m_data->entries(Node::root(), {.groups = false, .erp = true}).size(), 1);
    EXPECT_EQ(m_data->entries(Node::group(ids.everyone), {.groups = true, .erp = false}).size(), 2);
    EXPECT_EQ(m_data->entries(Node::mappedFolder(ids.customers)).size(), 3);
    // The count commands include the unmapped ERP member.
    EXPECT_EQ(m_data->expectedCount(Node::group(ids.everyone)), 4);
    EXPECT_EQ(m_data->expectedCount(Node::sharedFolder(ids.staff)), 3);
}

TEST_F(AddressBookDataTest, ListingTextsInEveryDialect)
{
    for (const Node node : {Node::root(), Node::sharedFolder(7772), Node::mappedFolder(7773), Node::group(7774)}) {
        for (const char *word : {"SQL", "ORACLE", "MYSQL", "mysql"}) {
            const QString sql = AddressBookData::entrySql(node, QString::fromLatin1(word));
            ASSERT_FALSE(sql.isEmpty()) << word;
            EXPECT_EQ(DbCommand::countPlaceholders(sql), AddressBookData::entryValues(node).size()) << word;
            EXPECT_FALSE(sql.contains(QStringLiteral("777"))) << "ids are bound";
        }
        EXPECT_TRUE(AddressBookData::entrySql(node, QStringLiteral("FOXPRO")).isEmpty());
    }
    EXPECT_TRUE(AddressBookData::entrySql(Node::root(), "SQL").contains("ISNULL(FNAME,'')"));
    EXPECT_TRUE(AddressBookData::entrySql(Node::group(4), "SQL").contains("CAST(C.ID AS VARCHAR(20))"));
    EXPECT_TRUE(AddressBookData::entrySql(Node::group(4), "ORACLE").contains("TO_CHAR(C.ID) = M.CONTACT_ID"));
    EXPECT_TRUE(AddressBookData::entrySql(Node::mappedFolder(3), "MYSQL", {.groups = true, .erp = false}).isEmpty());
}

TEST_F(AddressBookDataTest, UserRightsByRow)
{
    const struct {
        int id;
        AddressBookData::UserRights rights;
    } cases[] = {
        {ids.admin, AddressBookData::UserRights::Administrator},
        {ids.chief, AddressBookData::UserRights::Administrator},
        {ids.clerk, AddressBookData::UserRights::User},
        {ids.nobody, AddressBookData::UserRights::User},
        {ids.disabled, AddressBookData::UserRights::Missing},
        {ids.deleted, AddressBookData::UserRights::Missing},
        {999, AddressBookData::UserRights::Missing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m_data->userRights(c.id), c.rights) << c.id;
}

TEST_F(AddressBookDataTest, DeletingAContactTakesItsMembershipsAlong)
{
    m_data->deleteContacts({ids.alice});
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABCONTACTS WHERE ID = ?", {ids.alice}), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE CONTACT_TYPE = 'S' AND CONTACT_ID = ?",
                    {QString::number(ids.alice)}),
              0);
    EXPECT_EQ(mapRows(ids.everyone), 3);
    EXPECT_EQ(mapRows(ids.staffTeam), 1);

    m_data->deleteGroups({ids.everyone});
    EXPECT_EQ(mapRows(ids.everyone), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPS WHERE ID = ?", {ids.everyone}), 0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABCONTACTS WHERE ID = ?", {ids.carol}), 1);
}

TEST_F(AddressBookDataTest, AMemberIsAddedOnce)
{
    const RecipientEntry dave{Kind::SharedContact, QString::number(ids.dave), "Dave Dune", "447700900004"};
    const RecipientEntry asha{Kind::ErpContact, "CUST000101", "Asha Verma", ""};
    const RecipientEntry chen{Kind::ErpContact, "CUST000103", "Chen Wei", ""};
    const RecipientEntry group{Kind::SharedGroup, QString::number(ids.everyone), "Everyone", ""};
    EXPECT_EQ(m_data->addMembers(ids.staffTeam, {dave, dave, asha, group}), 2);
    EXPECT_EQ(m_data->addMembers(ids.staffTeam, {dave, asha, chen}), 1);
    EXPECT_EQ(mapRows(ids.staffTeam), 5);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? AND CONTACT_TYPE = 'R' AND CONTACT_ID = ?",
                    {ids.staffTeam, "CUST000101"}),
              1);
    m_data->removeMembers(ids.staffTeam, {dave, chen});
    EXPECT_EQ(mapRows(ids.staffTeam), 3);
}

TEST_F(AddressBookDataTest, FoldersThatReadersStillNeedStay)
{
    EXPECT_EQ(m_data->deleteFolder(ids.staff), AddressBookData::FolderDeletion::HoldsEntries);
    // Everyone holds CUST000101 and no other folder maps CUSTOMER.
    EXPECT_EQ(m_data->deleteFolder(ids.customers), AddressBookData::FolderDeletion::CategoryStillNeeded);
    EXPECT_EQ(m_data->deleteFolder(999), AddressBookData::FolderDeletion::Missing);
    const int empty = m_data->insertFolder("Empty");
    EXPECT_EQ(m_data->deleteFolder(empty), AddressBookData::FolderDeletion::Deleted);

    const int second = insert("INSERT INTO SMS_ABFOLDERS (TYPE, NAME, REMOTE_CONTACTS_CATEGORY) VALUES ('R', ?, ?)",
                              {"Customers too", "CUSTOMER"});
    EXPECT_EQ(m_data->deleteFolder(ids.customers), AddressBookData::FolderDeletion::Deleted);
    EXPECT_EQ(m_data->deleteFolder(second), AddressBookData::FolderDeletion::CategoryStillNeeded);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABFOLDERS"), 3);
}

TEST_F(AddressBookDataTest, MappedFoldersOnlyForUnmappedCategories)
{
    QStringList unmapped;
    for (const auto &c : m_data->unmappedCategories())
        unmapped << c.category + u'=' + c.description;
    EXPECT_EQ(unmapped, (QStringList{"AGENT=Agents", "VENDOR=Vendors"}));

    const int id = m_data->insertMappedFolder("VENDOR");
    QSqlQuery row = m_db->exec("SELECT TYPE, NAME, PARENTFOLDERID, USER_ID, REMOTE_CONTACTS_CATEGORY FROM SMS_ABFOLDERS "
                               "WHERE ID = ?",
                               {id});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "R");
    EXPECT_EQ(row.value(1).toString(), "ORVANTE_VENDOR");
    EXPECT_EQ(row.value(2).toInt(), 0);
    EXPECT_EQ(row.value(3).toInt(), 0);
    EXPECT_EQ(row.value(4).toString(), "VENDOR");
    EXPECT_THROW(m_data->insertMappedFolder("VENDOR"), ErrorException);
    EXPECT_THROW(m_data->insertMappedFolder("NOPE"), ErrorException);
    EXPECT_EQ(m_data->unmappedCategories().size(), 1);
}

TEST_F(AddressBookDataTest, GroupsOnlyAtTheTopOrInASharedFolder)
{
    EXPECT_THROW(m_data->insertGroup("In a mapped folder", ids.customers), ErrorException);
    EXPECT_THROW(m_data->insertGroup("In no folder", 999), ErrorException);
    const int top = m_data->insertGroup("  Top  ", 0);
    const int inSales = m_data->insertGroup("Sales Team", ids.sales);
    EXPECT_EQ(m_db->scalar("SELECT NAME FROM SMS_ABGROUPS WHERE ID = ?", {top}).toString(), "Top");
    EXPECT_EQ(count("SELECT FOLDER_ID FROM SMS_ABGROUPS WHERE ID = ?", {inSales}), ids.sales);
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPS WHERE USER_ID <> 0"), 0);
    m_data->renameGroup(top, " Renamed ");
    m_data->renameFolder(ids.customers, "Not renamed: a mapped folder keeps its name");
    EXPECT_EQ(m_db->scalar("SELECT NAME FROM SMS_ABGROUPS WHERE ID = ?", {top}).toString(), "Renamed");
    EXPECT_EQ(m_db->scalar("SELECT NAME FROM SMS_ABFOLDERS WHERE ID = ?", {ids.customers}).toString(), "ORVANTE_CUSTOMER");
}

TEST_F(AddressBookDataTest, ContactsSaveEveryFieldAndReadBack)
{
    ContactRecord c;
    c.folderId = ids.sales;
    c.firstName = " Erin ";
    c.lastName = "Eve";
    c.mobileNo = "447700900005";
    c.countryCode = "+44";
    c.email = "erin@example.com";
    c.sex = "F";
    c.age = 42;
    c.city = "Leeds";
    c.hobby = QString(50, u'h');
    c.birthday = QDate(1984, 2, 29);
    c.id = m_data->insertContact(c);
    ASSERT_GT(c.id, 0);
    EXPECT_EQ(count("SELECT USER_ID FROM SMS_ABCONTACTS WHERE ID = ?", {c.id}), 0);
    EXPECT_TRUE(m_db->scalar("SELECT ANNIVERSARY FROM SMS_ABCONTACTS WHERE ID = ?", {c.id}).isNull());
    c.firstName = "Erin";
    EXPECT_EQ(m_data->contact(c.id), c);

    c.anniversary = QDate(2010, 6, 1);
    c.birthday.reset();
    c.mobileNo = "447700900006";
    m_data->updateContact(c);
    EXPECT_EQ(m_data->contact(c.id), c);
    EXPECT_THROW(m_data->contact(999), ErrorException);
}

TEST_F(AddressBookDataTest, AFailedDeleteLeavesEveryContactAndItsRows)
{
    m_db->exec(QStringLiteral("CREATE TRIGGER TR_REFUSE_BOB BEFORE DELETE ON SMS_ABGROUPMAPS FOR EACH ROW "
                              "BEGIN IF OLD.CONTACT_ID = '%1' THEN SIGNAL SQLSTATE '45000' "
                              "SET MESSAGE_TEXT = 'refused by the test'; END IF; END")
                   .arg(ids.bob));
    try {
        m_data->deleteContacts({ids.alice, ids.bob});
        ADD_FAILURE() << "the delete went through";
    } catch (const ErrorException &e) {
        EXPECT_TRUE(e.record().description.contains("refused by the test")) << e.what();
    }
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABCONTACTS WHERE ID IN (?, ?)", {ids.alice, ids.bob}), 2);
    EXPECT_EQ(mapRows(ids.everyone), 4);
    EXPECT_EQ(mapRows(ids.staffTeam), 2);
}

TEST_F(AddressBookDataTest, ReadersFindWhatWasWritten)
{
    const int folder = m_data->insertFolder("Suppliers");
    const int group = m_data->insertGroup("Supplier Team", folder);
    ContactRecord c;
    c.folderId = folder;
    c.firstName = "Fay";
    c.mobileNo = "447700900007";
    c.id = m_data->insertContact(c);
    m_data->addMembers(group, {{Kind::SharedContact, QString::number(c.id), "Fay", ""},
                               {Kind::ErpContact, "CUST000102", "Bruno Silva", ""}});

    // The console grid lists the group's members.
    const ContactGridSql grid(ContactGridSql::Kind::Group, "MYSQL");
    std::optional<DbResultSet> members = m_connection.query(grid.listing(), grid.listingValues(group));
    ASSERT_TRUE(members);
    EXPECT_EQ(members->recordCount(), 2);

    // Every group hangs under its folder in the console's tree and in the
    // composer's (a shared folder or the top level).
    clsData data(m_db->connectionString(), "MYSQL");
    ASSERT_TRUE(data.isOpen());
    TreeBuilder::Rows rows;
    rows.folders = *data.GetFoldersData();
    rows.groups = *data.GetGroupData();
    const TreeBuilder::Result tree =
        TreeBuilder::build(rows, [](const QString &) { return std::optional<DbResultSet>(DbResultSet()); });
    EXPECT_TRUE(tree.notes.isEmpty()) << tree.notes.join(u'\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(1) FROM SMS_ABGROUPS G WHERE G.FOLDER_ID <> 0 AND NOT EXISTS "
                    "(SELECT 1 FROM SMS_ABFOLDERS F WHERE F.ID = G.FOLDER_ID AND F.TYPE = 'S')"),
              0);

    // The incoming message processor names a sender by its number.
    EXPECT_EQ(m_db->scalar(QOVAMessageProcessor::ProcessorSql::contactName(), {"447700900007"}).toString(), "Fay");

    // A membership written the import's way, without CONTACT_TYPE, is a shared one.
    m_db->exec("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID) VALUES (?, ?)", {group, ids.dave});
    EXPECT_EQ(m_db->scalar("SELECT CONTACT_TYPE FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? AND CONTACT_ID = ?",
                           {group, QString::number(ids.dave)})
                  .toString(),
              "S");
    EXPECT_EQ(m_data->entries(Node::group(group)).size(), 3);
}

TEST_F(AddressBookDataTest, ALongFolderFillsInChunksUpToItsCount)
{
    const int folder = m_data->insertFolder("Many");
    for (int chunk = 0; chunk < 5; ++chunk) {
        QStringList rows;
        QVariantList values;
        for (int i = 0; i < 1000; ++i) {
            rows << QStringLiteral("(?, ?, ?)");
            values << folder << QStringLiteral("C%1").arg(chunk * 1000 + i, 5, 10, QChar(u'0'))
                   << QStringLiteral("4477%1").arg(chunk * 1000 + i, 8, 10, QChar(u'0'));
        }
        m_db->exec("INSERT INTO SMS_ABCONTACTS (FOLDER_ID, FNAME, MOBILENO) VALUES " + rows.join(u','), values);
    }
    const Node node = Node::sharedFolder(folder);
    GridListing listing;
    RowSetModel model;
    QList<qint64> progress;
    QObject::connect(&listing, &GridListing::rowsArrived, &model, [&](const DbResultSet &rows) { model.appendRows(rows); });
    QObject::connect(&listing, &GridListing::progress, &model, [&](qint64 fetched) { progress << fetched; });
    bool finished = false;
    QObject::connect(&listing, &GridListing::finished, &model, [&] { finished = true; });
    listing.setMaximum(m_data->expectedCount(node));
    EXPECT_EQ(listing.maximum(), 5000);
    listing.start(m_db->connectionString(), AddressBookData::entrySql(node, "MYSQL"), AddressBookData::entryValues(node));
    listing.runSynchronously();
    EXPECT_TRUE(finished);
    EXPECT_EQ(model.rowCount(), 5000);
    EXPECT_GE(progress.size(), 5);
    EXPECT_EQ(progress.last(), 5000);
    EXPECT_EQ(model.fieldValue(4999, AddressBookData::NumberField).toString(), "447700004999");
}

} // namespace
