#include "testing/db/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

bool databaseExists(const TestDatabase &admin, const QString &name)
{
    return admin.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {name})
               .toInt()
        == 1;
}

QString part(const QString &connection, const QString &key)
{
    for (const QString &p : connection.split(QLatin1Char(';'))) {
        if (p.startsWith(key + QLatin1Char('=')))
            return p.mid(key.size() + 1);
    }
    return {};
}

} // namespace

TEST(TestDatabase, CreatesALoadedDatabaseReachableThroughItsConnectionString)
{
    QElapsedTimer timer;
    timer.start();
    QOVA_TEST_DATABASE(db);
    std::cout << "[ info ] fresh database with schema and ERP stand-in in " << timer.elapsed() << " ms" << std::endl;

    EXPECT_TRUE(db.name().startsWith(QLatin1String("qt_")));
    const QString cs = db.connectionString();
    EXPECT_TRUE(cs.startsWith(QLatin1String("Driver={MySQL ODBC 3.51 Driver};SERVER=")));
    EXPECT_TRUE(cs.endsWith(QLatin1String(";OPTION=3")));
    EXPECT_EQ(part(cs, QStringLiteral("DATABASE")), db.name());
    EXPECT_EQ(part(cs, QStringLiteral("PORT")).toInt(), db.port());

    // As the system would connect: with the parts of the string.
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("cs-check"));
        c.setHostName(part(cs, QStringLiteral("SERVER")));
        c.setPort(part(cs, QStringLiteral("PORT")).toInt());
        c.setDatabaseName(part(cs, QStringLiteral("DATABASE")));
        c.setUserName(part(cs, QStringLiteral("UID")));
        c.setPassword(part(cs, QStringLiteral("PWD")));
        ASSERT_TRUE(c.open()) << c.lastError().text().toStdString();
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        // The account reaches its own database only.
        EXPECT_FALSE(q.exec(QStringLiteral("CREATE DATABASE qt_not_allowed")));
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cs-check"));
}

TEST(TestDatabase, DropsDatabaseAndAccountWhenDestroyed)
{
    QOVA_TEST_DATABASE(admin, TestDatabase::Contents::Empty);
    QString name;
    {
        auto db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        name = db->name();
        EXPECT_TRUE(databaseExists(admin, name));
    }
    EXPECT_FALSE(databaseExists(admin, name));
    EXPECT_EQ(admin.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ?"), {name}).toInt(), 0);
}

TEST(TestDatabase, NamesAreUniqueAndContentsAsAsked)
{
    QOVA_TEST_DATABASE(full);
    QOVA_TEST_DATABASE(server, TestDatabase::Contents::ServerOnly);
    QOVA_TEST_DATABASE(empty, TestDatabase::Contents::Empty);
    EXPECT_NE(full.name(), server.name());
    EXPECT_NE(server.name(), empty.name());
    const QString tables = QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
    // Every server table of the shipped schema, and the ERP stand-in's objects besides.
    QFile schema(TestDatabase::scriptPath(QStringLiteral("schema.sql")));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    const int serverTables = QString::fromUtf8(schema.readAll()).count(QStringLiteral("CREATE TABLE"));
    EXPECT_EQ(server.scalar(tables).toInt(), serverTables);
    EXPECT_GT(full.scalar(tables).toInt(), serverTables);
    EXPECT_EQ(empty.scalar(tables).toInt(), 0);
}

TEST(TestDatabase, TruncateAllEmptiesWhatTheSystemWritesAndRestartsIds)
{
    QOVA_TEST_DATABASE(db);
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('A'), ('B')"));
    db.exec(QStringLiteral("INSERT INTO KVS$TASKS (NAME) VALUES ('T')"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID) VALUES (1, '1')"));
    const int events = db.scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$EVENTS")).toInt();
    ASSERT_GT(events, 0);

    db.truncateAll();
    for (const char *table : {"SMS_USERS", "KVS$TASKS", "SMS_ABGROUPMAPS"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM KVS$EVENTS")).toInt(), events);
    EXPECT_EQ(db.exec(QStringLiteral("INSERT INTO SMS_USERS (NAME) VALUES ('C')")).lastInsertId().toInt(), 1);
}

TEST(TestDatabase, ExecReportsAFailedStatement)
{
    QOVA_TEST_DATABASE(db, TestDatabase::Contents::Empty);
    EXPECT_NONFATAL_FAILURE(db.exec(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), "NO_SUCH_TABLE");
}
