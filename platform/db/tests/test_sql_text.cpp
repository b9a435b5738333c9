#include "platform/db/DbCommand.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace {

using DBType::Dialect;

TEST(SqlText, ChoosesByDialectAndWord)
{
    const SqlText text{.sqlServer = QStringLiteral("S"), .oracle = QStringLiteral("O"), .mySql = QStringLiteral("M")};
    const struct {
        const char *word;
        const char *expected;
    } cases[] = {{"SQL", "S"}, {"ORACLE", "O"}, {"MYSQL", "M"}, {"mysql", "M"}, {"Oracle", "O"},
                 {"FOXPRO", ""}, {"", ""}, {"SQLSERVER", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(text.forWord(QString::fromLatin1(c.word)), QString::fromLatin1(c.expected)) << c.word;
    EXPECT_EQ(text.forDialect(Dialect::Other), QString());
}

TEST(SqlText, Identifiers)
{
    for (const char *good : {"SMS_ACCOUNT", "DB_PKG_NOTIFICATION.START_OCCURENCE_JOB", "KVS$TASKS", "p_kvs$postasks_ins",
                             "_x", "A1.B2.C3"})
        EXPECT_TRUE(SqlText::isIdentifier(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "1ABC", "A.", ".A", "A..B", "A B", "X; DROP TABLE Y", "A(", "A'--", "`A`"})
        EXPECT_FALSE(SqlText::isIdentifier(QString::fromLatin1(bad))) << bad;
}

TEST(SqlText, ProcedureCallPerDialect)
{
    const QString p = QStringLiteral("DB_PKG_NOTIFICATION.START_OCCURENCE_JOB");
    const struct {
        Dialect dialect;
        int args;
        const char *expected;
    } cases[] = {
        {Dialect::MySql, 2, "CALL DB_PKG_NOTIFICATION.START_OCCURENCE_JOB(?, ?)"},
        {Dialect::Oracle, 2, "BEGIN DB_PKG_NOTIFICATION.START_OCCURENCE_JOB(?, ?); END;"},
        {Dialect::SqlServer, 2, "EXEC DB_PKG_NOTIFICATION.START_OCCURENCE_JOB ?, ?"},
        {Dialect::MySql, 1, "CALL DB_PKG_NOTIFICATION.START_OCCURENCE_JOB(?)"},
        {Dialect::MySql, 0, "CALL DB_PKG_NOTIFICATION.START_OCCURENCE_JOB()"},
        {Dialect::Oracle, 0, "BEGIN DB_PKG_NOTIFICATION.START_OCCURENCE_JOB; END;"},
        {Dialect::SqlServer, 0, "EXEC DB_PKG_NOTIFICATION.START_OCCURENCE_JOB"},
        {Dialect::Other, 1, ""},
    };
    for (const auto &c : cases) {
        const QString text = SqlText::procedureCall(c.dialect, p, c.args);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
        EXPECT_EQ(DbCommand::countPlaceholders(text), c.dialect == Dialect::Other ? 0 : c.args);
    }
    EXPECT_EQ(SqlText::procedureCall(Dialect::MySql, QStringLiteral("X(1);DROP"), 0), QString());
}

TEST(DbInsertCommandText, PerDialect)
{
    const QStringList columns{"NAME", "TYPE"};
    const struct {
        Dialect dialect;
        const char *sequence;
        const char *expected;
    } cases[] = {
        {Dialect::MySql, "", "INSERT INTO SMS_ACCOUNT (NAME, TYPE) VALUES (?, ?)"},
        {Dialect::SqlServer, "",
         "INSERT INTO SMS_ACCOUNT (NAME, TYPE) VALUES (?, ?); SELECT CAST(SCOPE_IDENTITY() AS BIGINT)"},
        {Dialect::Oracle, "", "BEGIN INSERT INTO SMS_ACCOUNT (NAME, TYPE) VALUES (?, ?) RETURNING ID INTO ?; END;"},
        {Dialect::Oracle, "SMS_ACCOUNT_SEQ",
         "BEGIN INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE) VALUES (SMS_ACCOUNT_SEQ.NEXTVAL, ?, ?) RETURNING ID INTO ?; END;"},
        {Dialect::Other, "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DbInsertCommand::text(c.dialect, QStringLiteral("SMS_ACCOUNT"), columns, QStringLiteral("ID"),
                                        QString::fromLatin1(c.sequence)),
                  QString::fromLatin1(c.expected));
    }
    // names are written into the text, so only identifiers pass
    EXPECT_EQ(DbInsertCommand::text(Dialect::MySql, QStringLiteral("T"), {"A", "B) VALUES (1,2);--"}), QString());
    EXPECT_EQ(DbInsertCommand::text(Dialect::MySql, QStringLiteral("T;X"), {"A"}), QString());
    EXPECT_EQ(DbInsertCommand::text(Dialect::MySql, QStringLiteral("T"), {}), QString());
    EXPECT_EQ(DbInsertCommand::text(Dialect::Oracle, QStringLiteral("T"), {"A"}, QStringLiteral("ID"),
                                    QStringLiteral("S.NEXTVAL--")),
              QString());
}

TEST(DbCommandPlaceholders, CountsOnlyOutsideQuotesAndComments)
{
    const struct {
        const char *sql;
        int count;
    } cases[] = {
        {"SELECT 1", 0},
        {"UPDATE T SET A = ?, B = ? WHERE ID = ?", 3},
        {"SELECT '?' , \"?\" , `?` FROM T WHERE A = ?", 1},
        {"SELECT 'it''s ?' FROM T WHERE A = ?", 1},
        {"SELECT A -- why?\n FROM T WHERE B = ?", 1},
        {"SELECT /* ? ? */ A FROM T WHERE B = ? AND C = ?", 2},
        {"BEGIN P(?, ?); END;", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DbCommand::countPlaceholders(QString::fromLatin1(c.sql)), c.count) << c.sql;
}

} // namespace
