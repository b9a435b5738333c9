#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "templates/TemplateRepository.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using templates::TemplateRepository;

namespace {

struct Opened {
    DbConnection connection;
    std::unique_ptr<TemplateRepository> commands;
};

std::unique_ptr<Opened> open(const TestDatabase &db)
{
    auto opened = std::make_unique<Opened>();
    EXPECT_TRUE(opened->connection.open(db.connectionString())) << opened->connection.lastError().toStdString();
    opened->commands = std::make_unique<TemplateRepository>(opened->connection);
    QString error;
    EXPECT_TRUE(opened->commands->InitAdoCommands(&error)) << error.toStdString();
    return opened;
}

QString text(const TestDatabase &db, const char *sql, int id)
{
    return db.scalar(QString::fromLatin1(sql), {id}).toString();
}

} // namespace

TEST(TemplateRepository, TheStatementsWorkAgainstTheSchema)
{
    QOVA_TEST_DATABASE(db);
    auto o = open(db);
    TemplateRepository &c = *o->commands;

    const qint32 parent = c.InsertFolder(QStringLiteral("Offers"), 0);
    const qint32 child = c.InsertFolder(QStringLiteral("Old offers"), parent);
    EXPECT_GT(parent, 0);
    EXPECT_NE(child, parent);
    const qint32 first = c.InsertTemplate(QStringLiteral("Dear"), QStringLiteral("Dear customer"), parent);
    const qint32 second = c.InsertTemplate(QStringLiteral("Meeting"), QStringLiteral("Meeting at 10"), parent);
    EXPECT_NE(first, second);
    EXPECT_EQ(c.CountTemplates(parent), 2);
    EXPECT_EQ(c.CountTemplates(0), 0);

    EXPECT_TRUE(c.TemplateNameUsed(QStringLiteral("Dear")));
    EXPECT_FALSE(c.TemplateNameUsed(QStringLiteral("Offers"))); // folders are another table
    EXPECT_FALSE(c.TemplateNameUsedByOther(QStringLiteral("Dear"), first));
    EXPECT_TRUE(c.TemplateNameUsedByOther(QStringLiteral("Dear"), second));
    EXPECT_TRUE(c.FolderNameUsed(QStringLiteral("Old offers")));
    EXPECT_FALSE(c.FolderNameUsedByOther(QStringLiteral("Old offers"), child));
    EXPECT_TRUE(c.FolderNameUsedByOther(QStringLiteral("Old offers"), parent));

    c.UpdateTemplate(QStringLiteral("Dear sir"), QStringLiteral("Dear sir,"), first);
    DbResultSet row = c.SelectTemplate(first);
    ASSERT_FALSE(row.isEof());
    EXPECT_EQ(row.text(QStringLiteral("NAME")), QStringLiteral("Dear sir"));
    EXPECT_EQ(row.text(QStringLiteral("MSG_TEXT")), QStringLiteral("Dear sir,"));
    EXPECT_EQ(row.toInt(QStringLiteral("FOLDER_ID")), parent);

    c.UpdateFolder(QStringLiteral("Older offers"), child);
    row = c.SelectFolder(child);
    EXPECT_EQ(row.text(QStringLiteral("NAME")), QStringLiteral("Older offers"));
    EXPECT_EQ(row.toInt(QStringLiteral("PARENTFOLDERID")), parent);
    EXPECT_EQ(c.SelectFolders().recordCount(), 2);
    EXPECT_TRUE(c.SelectFolder(9999).isEof());

    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, ADMIN) VALUES (3, 'a', 2), (4, 'b', NULL)"));
    EXPECT_EQ(c.SelectAdmin(3), std::optional<QVariant>(2));
    ASSERT_TRUE(c.SelectAdmin(4));
    EXPECT_TRUE(c.SelectAdmin(4)->isNull());
    EXPECT_FALSE(c.SelectAdmin(5));
}

TEST(TemplateRepository, NationalTextsSurviveInsertAndUpdateOfBothTables)
{
    QOVA_TEST_DATABASE(db);
    auto o = open(db);
    TemplateRepository &c = *o->commands;
    const QStringList texts = {QStringLiteral("Grüße €"), QStringLiteral("Привет"), QStringLiteral("日本語"),
                               QStringLiteral("Party \U0001F389")};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        const qint32 folder = c.InsertFolder(t, 0);
        EXPECT_EQ(text(db, "SELECT NAME FROM SMS_TEMPLATEFOLDERS WHERE ID = ?", folder), t);
        c.UpdateFolder(t + QStringLiteral(" 2"), folder);
        EXPECT_EQ(text(db, "SELECT NAME FROM SMS_TEMPLATEFOLDERS WHERE ID = ?", folder), t + QStringLiteral(" 2"));

        const qint32 id = c.InsertTemplate(t, t + u'!', folder);
        EXPECT_EQ(text(db, "SELECT NAME FROM SMS_TEMPLATES WHERE ID = ?", id), t);
        EXPECT_EQ(text(db, "SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?", id), t + u'!');
        c.UpdateTemplate(t + QStringLiteral(" 2"), QStringLiteral("\r\n") + t, id);
        EXPECT_EQ(text(db, "SELECT NAME FROM SMS_TEMPLATES WHERE ID = ?", id), t + QStringLiteral(" 2"));
        EXPECT_EQ(text(db, "SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?", id), QStringLiteral("\r\n") + t);
        EXPECT_TRUE(c.TemplateNameUsed(t + QStringLiteral(" 2")));
    }
}

TEST(TemplateRepository, EachInsertHandsBackItsOwnRowEvenUnderOneName)
{
    QOVA_TEST_DATABASE(db);
    auto a = open(db);
    auto b = open(db);
    // Two consoles saving one name at once, each inside its own transaction
    // so neither sees the other's row.
    ASSERT_TRUE(a->connection.beginTransaction());
    ASSERT_TRUE(b->connection.beginTransaction());
    const qint32 first = a->commands->InsertTemplate(QStringLiteral("Same"), QStringLiteral("from a"), 0);
    const qint32 second = b->commands->InsertTemplate(QStringLiteral("Same"), QStringLiteral("from b"), 0);
    const qint32 folderA = a->commands->InsertFolder(QStringLiteral("Same"), 0);
    const qint32 folderB = b->commands->InsertFolder(QStringLiteral("Same"), 0);
    ASSERT_TRUE(a->connection.commit());
    ASSERT_TRUE(b->connection.commit());
    EXPECT_NE(first, second);
    EXPECT_NE(folderA, folderB);
    EXPECT_EQ(text(db, "SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?", first), QStringLiteral("from a"));
    EXPECT_EQ(text(db, "SELECT MSG_TEXT FROM SMS_TEMPLATES WHERE ID = ?", second), QStringLiteral("from b"));

    // The name indexes are plain ones, in the schema of every dialect.
    QSqlQuery index = db.exec(QStringLiteral("SELECT TABLE_NAME, NON_UNIQUE FROM information_schema.STATISTICS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND COLUMN_NAME = 'NAME' "
                                             "AND TABLE_NAME IN ('SMS_TEMPLATES', 'SMS_TEMPLATEFOLDERS')"));
    int indexes = 0;
    while (index.next()) {
        ++indexes;
        EXPECT_EQ(index.value(1).toInt(), 1) << index.value(0).toString().toStdString();
    }
    EXPECT_EQ(indexes, 2);
    for (const char *dialect : {"mysql", "sqlserver", "oracle"}) {
        QString path = TestDatabase::scriptPath(QStringLiteral("schema.sql"));
        path.replace(QStringLiteral("/mysql/"), u'/' + QString::fromLatin1(dialect) + u'/');
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString schema = QString::fromUtf8(file.readAll());
        for (const char *key : {"UX_SMS_TEMPLATES_NAME", "UX_SMS_TEMPLATEFOLDERS_NAME", "UX_TEMPLATES_NAME",
                                "UX_TEMPLATEFOLDERS_NAME", "found again by name"})
            EXPECT_FALSE(schema.contains(QString::fromLatin1(key))) << dialect << " " << key;
    }
}

TEST(TemplateRepository, AFolderDeleteIsOneTransactionWithItsChildCheck)
{
    QOVA_TEST_DATABASE(db);
    auto o = open(db);
    TemplateRepository &c = *o->commands;
    const qint32 parent = c.InsertFolder(QStringLiteral("Parent"), 0);
    c.InsertFolder(QStringLiteral("Child"), parent);
    const qint32 leaf = c.InsertFolder(QStringLiteral("Leaf"), 0);
    for (int i = 0; i < 3; ++i)
        c.InsertTemplate(QStringLiteral("T%1").arg(i), QStringLiteral("x"), leaf);
    c.InsertTemplate(QStringLiteral("In parent"), QStringLiteral("x"), parent);

    EXPECT_FALSE(c.DeleteFolder(parent));
    EXPECT_EQ(c.CountTemplates(parent), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_TEMPLATEFOLDERS")).toInt(), 3);
    EXPECT_FALSE(o->connection.inTransaction());

    // A failing second statement takes the first back with it.
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_FOLDER_DELETE BEFORE DELETE ON SMS_TEMPLATEFOLDERS FOR EACH ROW "
                           "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    EXPECT_THROW(c.DeleteFolder(leaf), ErrorException);
    EXPECT_EQ(c.CountTemplates(leaf), 3);
    EXPECT_FALSE(o->connection.inTransaction());
    db.exec(QStringLiteral("DROP TRIGGER REFUSE_FOLDER_DELETE"));

    EXPECT_TRUE(c.DeleteFolder(leaf));
    EXPECT_EQ(c.CountTemplates(leaf), 0);
    EXPECT_TRUE(c.SelectFolder(leaf).isEof());
}

TEST(TemplateRepository, TemplatesAreDeletedTogetherOrNotAtAll)
{
    QOVA_TEST_DATABASE(db);
    auto o = open(db);
    TemplateRepository &c = *o->commands;
    const qint32 a = c.InsertTemplate(QStringLiteral("A"), QStringLiteral("a"), 0);
    const qint32 b = c.InsertTemplate(QStringLiteral("B"), QStringLiteral("b"), 0);
    const qint32 keep = c.InsertTemplate(QStringLiteral("Keep"), QStringLiteral("k"), 0);
    db.exec(QStringLiteral("CREATE TRIGGER REFUSE_B BEFORE DELETE ON SMS_TEMPLATES FOR EACH ROW "
                           "BEGIN IF OLD.NAME = 'B' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; END IF; END"));
    EXPECT_THROW(c.DeleteTemplates({a, b}), ErrorException);
    EXPECT_EQ(c.CountTemplates(0), 3);
    db.exec(QStringLiteral("DROP TRIGGER REFUSE_B"));
    c.DeleteTemplates({b, a});
    EXPECT_EQ(c.CountTemplates(0), 1);
    EXPECT_FALSE(c.SelectTemplate(keep).isEof());
}
