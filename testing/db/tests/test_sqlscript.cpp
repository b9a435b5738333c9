#include "testing/db/SqlScript.h"
#include "testing/db/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char *name;
    const char *script;
    QStringList statements;
};

} // namespace

TEST(SqlScript, SplitsLikeTheCommandLineClient)
{
    const SplitCase cases[] = {
        {"plain", "SELECT 1;\nSELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"last without delimiter", "SELECT 1;\n  SELECT 2  \n", {"SELECT 1", "SELECT 2"}},
        {"empty statements dropped", ";;\n;SELECT 1;;", {"SELECT 1"}},
        {"delimiter in texts and names",
         "INSERT INTO T VALUES ('a;b', \"c;d\", `e;f`);",
         {"INSERT INTO T VALUES ('a;b', \"c;d\", `e;f`)"}},
        {"doubled and escaped quotes",
         "SELECT 'it''s;', 'back\\';slash';SELECT 2;",
         {"SELECT 'it''s;', 'back\\';slash'", "SELECT 2"}},
        {"comments dropped, with delimiters inside",
         "-- one; two\nSELECT 1; # three; four\n/* five; six */SELECT 2;",
         {"SELECT 1", "SELECT 2"}},
        {"dashes without a blank are no comment", "SELECT 1--1;", {"SELECT 1--1"}},
        {"comment marks inside texts kept", "SELECT '-- x', '# y', '/* z */';", {"SELECT '-- x', '# y', '/* z */'"}},
        {"delimiter blocks",
         "DELIMITER //\nCREATE PROCEDURE P()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND//\n"
         "CREATE FUNCTION F() RETURNS INT RETURN 1//\ndelimiter ;\nSELECT 3;",
         {"CREATE PROCEDURE P()\nBEGIN\n  SELECT 1;\n  SELECT 2;\nEND", "CREATE FUNCTION F() RETURNS INT RETURN 1",
          "SELECT 3"}},
        {"DELIMITER inside a statement is text", "SELECT 'x'\nDELIMITER;", {"SELECT 'x'\nDELIMITER"}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SqlScript::split(QString::fromUtf8(c.script)), c.statements);
    }
}

TEST(SqlScript, SplitsTheShippedScriptsIntoWholeStatements)
{
    for (const char *file : {"schema.sql", "erp.sql"}) {
        SCOPED_TRACE(file);
        QString error;
        const QStringList statements = SqlScript::readFile(TestDatabase::scriptPath(QLatin1String(file)), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_GT(statements.size(), 10);
        for (const QString &s : statements) {
            EXPECT_FALSE(s.contains(QLatin1String("DELIMITER"), Qt::CaseInsensitive)) << s.toStdString();
            // A routine or trigger body arrives whole: it ends with its END.
            if (s.contains(QLatin1String("BEGIN"))) {
                EXPECT_TRUE(s.endsWith(QLatin1String("END"))) << s.toStdString();
            }
        }
    }
}

TEST(SqlScript, ReportsAMissingFile)
{
    QString error;
    EXPECT_TRUE(SqlScript::readFile(QStringLiteral("/nonexistent/x.sql"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
