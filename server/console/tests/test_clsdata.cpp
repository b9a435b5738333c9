#include "common/ErrorRecord.h"
#include "server/console/clsData.h"
#include "testing/db/TestDatabase.h"

#include <gtest/gtest.h>

TEST(clsData, JobsStatementPerDialect)
{
    // The pieces as the statement is made of them.
    EXPECT_EQ(clsData::jobsStatement(QStringLiteral("mysql"), false),
              QStringLiteral("SELECT SMS_JOBS.ID AS ID , SMS_JOBS.NAME AS NAME, ")
                  + QStringLiteral(" CONCAT(SMS_ACCOUNT.NAME , ' (' , BIND_MODE , ')') AS ACCOUNTNAME , OUT_ACCOUNT_ID , ")
                  + QStringLiteral(" SETTINGS , SMS_JOBS.STATE AS STATE , SMS_JOBS.TYPE AS TYPE , SMS_JOBS.AUTOSTART AS AUTOSTART  ")
                  + QStringLiteral(" FROM SMS_JOBS  , SMS_ACCOUNT  ")
                  + QStringLiteral(" WHERE SMS_JOBS.OUT_ACCOUNT_ID =  SMS_ACCOUNT.ID ORDER BY ID"));
    EXPECT_TRUE(clsData::jobsStatement(QStringLiteral("SQL"), true)
                    .contains(QStringLiteral(" (SMS_ACCOUNT.NAME + ' (' + BIND_MODE + ')') AS ACCOUNTNAME  , ")));
    EXPECT_TRUE(clsData::jobsStatement(QStringLiteral("ORACLE"), true).endsWith(QStringLiteral("AND SMS_JOBS.ID = ?")));
    EXPECT_EQ(clsData::jobsStatement(QStringLiteral("FOXPRO"), false), QString());
}

TEST(clsData, StatementTexts)
{
    // Trailing blanks and the "=?" of the template folders belong to the texts.
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {clsData::userStatement(false), "SELECT * FROM SMS_USERS WHERE DELETED = 0 ORDER BY ID"},
        {clsData::userStatement(true), "SELECT * FROM SMS_USERS WHERE DELETED = 0 AND ID = ?"},
        {clsData::serviceStatement(false), "SELECT * FROM SMS_SERVICE WHERE DELETED = 0 ORDER BY ID "},
        {clsData::settingsStatement(false), "SELECT * FROM SMS_SERVERSETTINGS ORDER BY ID "},
        {clsData::accountStatusStatement(), "UPDATE SMS_ACCOUNT SET STATE = ? WHERE ID = ?"},
        {clsData::deletedServiceStatement(), "SELECT * FROM SMS_SERVICE WHERE DELETED = 1 ORDER BY ID "},
        {clsData::deletedRuleStatement(), "SELECT * FROM SMS_RULES WHERE DELETED = 1 ORDER BY ID "},
        {clsData::groupStatement(false), "SELECT * FROM SMS_ABGROUPS ORDER BY ID "},
        {clsData::groupMembersStatement(),
         "SELECT * FROM SMS_ABCONTACTS WHERE ID IN (SELECT CONTACT_ID FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ?)"},
        {clsData::ruleStatement(false), "SELECT * FROM SMS_RULES WHERE DELETED = 0 ORDER BY PRIORITY "},
        {clsData::ruleStatement(true), "SELECT * FROM SMS_RULES WHERE DELETED = 0 AND ID = ? ORDER BY PRIORITY"},
        {clsData::foldersStatement(false), "SELECT * FROM SMS_ABFOLDERS"},
        {clsData::templateFoldersStatement(true), "SELECT * FROM SMS_TEMPLATEFOLDERS WHERE ID =?"},
        {clsData::contactCategoriesStatement(true), "SELECT * FROM KVS$CONTACTS_CATEGORY WHERE CATEGORY = ?"},
        {clsData::remoteEventsStatement(false), "SELECT * FROM V_KVS$EVENTS ORDER BY MODULE_NAME, NAME"},
        {clsData::remoteEventTasksStatement(), "SELECT * FROM KVS$TASKS WHERE KVS$EVENTS_CODE = ?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(clsData, CategoryAndUpdatesAreBound)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO KVS$CONTACTS_CATEGORY (CATEGORY, DESCRIPTION) VALUES ('O''Brien', 'quoted')"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, STATE, DELETED) VALUES (7, 'c', 0, 0)"));
    clsData data(db.connectionString(), QStringLiteral("MYSQL"));
    ASSERT_TRUE(data.isOpen());
    auto category = data.GetRemoteContactCategories(QStringLiteral("O'Brien"));
    ASSERT_TRUE(category);
    EXPECT_EQ(category->text(QStringLiteral("DESCRIPTION")), QStringLiteral("quoted"));
    EXPECT_TRUE(data.UpdateAccountStatus(7, 2));
    EXPECT_EQ(data.GetAccountData(7)->text(QStringLiteral("STATE")), QStringLiteral("2"));
    EXPECT_FALSE(data.UpdateMessage(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1")));
    data.close();
    EXPECT_FALSE(data.UpdateAccountStatus(7, 1));
    EXPECT_FALSE(data.GetUserData());
}

TEST(clsData, ReadsDetachedRowsAndNoneWhenClosed)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE, DELETED) VALUES (1, 'live', 'Transmitter', 0), "
                           "(2, 'gone', 'Receiver', 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_JOBS (ID, NAME, OUT_ACCOUNT_ID, AUTOSTART) VALUES (1, 'a', 1, 1), (2, 'b', 2, 0), "
                           "(3, 'orphan', 99, 1)"));
    db.exec(QStringLiteral("INSERT INTO KVS$TASKS (CODE, KVS$EVENTS_CODE, NAME) VALUES (5, 3, 't')"));
    clsData data(db.connectionString(), QStringLiteral("mysql"));
    ASSERT_TRUE(data.isOpen());

    auto accounts = data.GetAccountData();
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->recordCount(), 1);
    EXPECT_EQ(data.GetAccountData(2)->recordCount(), 0);
    EXPECT_THROW(data.GetAccountData(QStringLiteral("1 OR 1=1")), ErrorException); // refused before any statement
    EXPECT_THROW(data.GetRemoteTasks(QStringLiteral("")), ErrorException);

    auto jobs = data.GetJobs();
    ASSERT_TRUE(jobs);
    EXPECT_EQ(jobs->fieldNames(), QStringList({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ACCOUNTNAME"),
                                               QStringLiteral("OUT_ACCOUNT_ID"), QStringLiteral("SETTINGS"),
                                               QStringLiteral("STATE"), QStringLiteral("TYPE"), QStringLiteral("AUTOSTART")}));
    ASSERT_EQ(jobs->recordCount(), 2); // inner join: the orphan is left out, the soft-deleted connection kept
    jobs->moveNext();
    EXPECT_EQ(jobs->text(QStringLiteral("ACCOUNTNAME")), QStringLiteral("gone (Receiver)"));
    EXPECT_EQ(data.GetJobs(1)->recordCount(), 1);
    EXPECT_EQ(data.GetFoldersData()->recordCount(), 0);
    EXPECT_EQ(data.GetRemoteTasks(5)->text(QStringLiteral("KVS$EVENTS_CODE")), QStringLiteral("3"));

    db.exec(QStringLiteral("DROP TABLE SMS_ABFOLDERS"));
    EXPECT_THROW(data.GetFoldersData(), ErrorException);

    data.close();
    EXPECT_FALSE(data.GetAccountData());
    EXPECT_FALSE(data.GetJobs());
    EXPECT_EQ(accounts->recordCount(), 1); // still readable
}
