#include "platform/db/BulkStatement.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/tests/DbTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BulkStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        db = std::make_unique<DbTestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(conn.open(db->connectionString())) << conn.lastError().toStdString();
        for (const char *table : {"SMS_ROWS", "SMS_BULK"}) {
            ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE %1 (ID INT PRIMARY KEY, N INT NULL, "
                                                    "S VARCHAR(200) NULL, D DOUBLE NULL, K INT NOT NULL DEFAULT 0) "
                                                    "ENGINE=InnoDB")
                                         .arg(QLatin1String(table))))
                << conn.lastError().toStdString();
        }
        ASSERT_TRUE(BulkStatement::isSupported(conn));
    }

    void TearDown() override { conn.close(); }

    // every row of a table, in ID order, as text (NULL told apart)
    QStringList rows(const QString &table)
    {
        QStringList out;
        auto r = conn.query(QStringLiteral("SELECT ID, N, S, D, K FROM %1 ORDER BY ID").arg(table));
        if (!r)
            return {QStringLiteral("query failed: ") + conn.lastError()};
        for (; !r->isEof(); r->moveNext()) {
            QStringList fields;
            for (int f = 0; f < r->fieldCount(); ++f)
                fields << (r->isNull(f) ? QStringLiteral("NULL") : r->value(f).toString());
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<DbTestDatabase> db;
    DbConnection conn;
};

// A bulk statement leaves the same rows, and tells the same rows matched, as
// the same statement executed row by row.
TEST_F(BulkStatementTest, WritesTheSameRowsAsTheStatementRowByRow)
{
    const QVariant null;
    const QList<QVariantList> seed{{1, 5, QStringLiteral("a"), 1.5, 0}, {2, null, QStringLiteral("b"), null, 1},
                                   {3, 7, null, 2.25, 2}, {4, 8, QStringLiteral("d"), 0.0, 3}};
    struct Case {
        const char *name;
        const char *sql; // %1: the table
        QList<QVariantList> rows;
    };
    const Case cases[] = {
        {"insert: integers, text, doubles, NULLs, non-Latin text",
         "INSERT INTO %1 (ID, N, S, D, K) VALUES (?, ?, ?, ?, ?)",
         {{10, 1, QStringLiteral("Grüße €"), -3.5, 0},
          {11, null, null, null, 1},
          {12, qint64(2147483647), QString(), 1e-3, 2},
          {13, true, QStringLiteral("it's \"quoted\" \\ ;"), 0.5, 3}}},
        {"update guarded by a column, a row it misses, a NULL set",
         "UPDATE %1 SET N = ?, S = ? WHERE ID = ? AND COALESCE(K, 0) <= ?",
         {{50, QStringLiteral("x"), 1, 0}, {51, null, 2, 1}, {52, QStringLiteral("z"), 3, 1}, {53, QStringLiteral("w"), 99, 9}}},
        {"delete by id", "DELETE FROM %1 WHERE ID = ?", {{2}, {4}, {77}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *table : {"SMS_ROWS", "SMS_BULK"}) {
            ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
            DbCommand fill(conn, QStringLiteral("INSERT INTO %1 (ID, N, S, D, K) VALUES (?, ?, ?, ?, ?)").arg(QLatin1String(table)));
            ASSERT_TRUE(fill.executeBatch(seed)) << fill.lastError().toStdString();
        }
        DbCommand byRow(conn, QString::fromLatin1(c.sql).arg(QStringLiteral("SMS_ROWS")));
        const auto each = byRow.executeBatch(c.rows);
        ASSERT_TRUE(each) << byRow.lastError().toStdString();
        BulkStatement bulk(conn, QString::fromLatin1(c.sql).arg(QStringLiteral("SMS_BULK")));
        ASSERT_TRUE(bulk.isPrepared()) << bulk.lastError().toStdString();
        const auto matched = bulk.execute(c.rows);
        ASSERT_TRUE(matched) << bulk.lastError().toStdString();
        EXPECT_EQ(*matched, byRow.rowsAffected());
        EXPECT_EQ(rows(QStringLiteral("SMS_BULK")).join(QLatin1Char('\n')).toStdString(),
                  rows(QStringLiteral("SMS_ROWS")).join(QLatin1Char('\n')).toStdString());
    }
}

TEST_F(BulkStatementTest, RunsInTheConnectionsTransactionAndABadRowLeavesNoneOfItsRows)
{
    BulkStatement insert(conn, QStringLiteral("INSERT INTO SMS_BULK (ID, N, K) VALUES (?, ?, ?)"));
    ASSERT_TRUE(insert.isPrepared()) << insert.lastError().toStdString();
    EXPECT_EQ(insert.parameterCount(), 3);

    // rolled back with the transaction it ran in
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.execute({{1, 1, 0}, {2, 2, 0}}));
    ASSERT_TRUE(conn.rollback());
    EXPECT_TRUE(rows(QStringLiteral("SMS_BULK")).isEmpty());

    // a NULL where none may be, and a key twice: the statement keeps none of its rows
    const QList<QList<QVariantList>> bad{{{1, 1, 0}, {2, 2, QVariant()}, {3, 3, 0}}, {{5, 1, 0}, {6, 1, 0}, {5, 2, 0}}};
    for (const QList<QVariantList> &batch : bad) {
        EXPECT_FALSE(insert.execute(batch));
        EXPECT_FALSE(insert.lastError().isEmpty());
        EXPECT_TRUE(rows(QStringLiteral("SMS_BULK")).isEmpty());
    }
    // inside a transaction the failed statement takes back only its own rows
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.execute({{9, 9, 0}}));
    EXPECT_FALSE(insert.execute({{1, 1, 0}, {2, 2, QVariant()}, {3, 3, 0}}));
    ASSERT_TRUE(conn.commit());
    EXPECT_EQ(rows(QStringLiteral("SMS_BULK")).join(QLatin1Char('\n')).toStdString(), "9|9|NULL|NULL|0");
    ASSERT_TRUE(conn.execute(QStringLiteral("DELETE FROM SMS_BULK")));

    // a row short of a value fails before anything runs
    EXPECT_FALSE(insert.execute({{1, 1, 0}, {2, 2}}));
    EXPECT_TRUE(rows(QStringLiteral("SMS_BULK")).isEmpty());

    // the statement and the connection go on working
    ASSERT_TRUE(insert.execute({{7, 7, 0}})) << insert.lastError().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SMS_BULK")).join(QLatin1Char('\n')).toStdString(), "7|7|NULL|NULL|0");
    EXPECT_TRUE(conn.execute(QStringLiteral("DELETE FROM SMS_BULK")));

    // a closed connection: it fails, and goes without harm
    conn.close();
    EXPECT_FALSE(insert.execute({{8, 8, 0}}));
}

TEST_F(BulkStatementTest, AnInsertTellsTheIdOfItsFirstRow)
{
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE SMS_AUTO (ID INT AUTO_INCREMENT PRIMARY KEY, S VARCHAR(20)) "
                                            "ENGINE=InnoDB AUTO_INCREMENT=100")));
    BulkStatement insert(conn, QStringLiteral("INSERT INTO SMS_AUTO (S) VALUES (?)"));
    for (const int first : {100, 103}) {
        ASSERT_TRUE(insert.execute({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}}))
            << insert.lastError().toStdString();
        EXPECT_EQ(insert.lastInsertId(), first);
        const auto row = conn.query(QStringLiteral("SELECT S FROM SMS_AUTO WHERE ID = ?"), {first});
        ASSERT_TRUE(row && !row->isEof());
        EXPECT_EQ(row->value(0).toString(), QStringLiteral("a"));
    }
}

} // namespace
