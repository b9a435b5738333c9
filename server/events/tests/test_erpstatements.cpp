#include "platform/db/DbInsertCommand.h"
#include "server/events/ErpStatements.h"

#include <gtest/gtest.h>

// SQL Server and Oracle are checked as text; MYSQL runs live in the other tests.
TEST(ErpStatements, DialectFormsOfTheSaveSteps)
{
    using DBType::Dialect;
    const SqlText clock = ErpStatements::clock();
    EXPECT_EQ(clock.forWord("ORACLE"), "SELECT SYSDATE FROM DUAL");
    EXPECT_EQ(clock.forWord("MYSQL"), "SELECT SYSDATE() FROM DUAL");
    EXPECT_EQ(clock.forWord("SQL"), "SELECT GETDATE()");
    const SqlText recipients = ErpStatements::recipientText();
    EXPECT_EQ(recipients.forWord("ORACLE"), "SELECT getsmsrecipient(?) as \"RSPT\" FROM DUAL");
    EXPECT_EQ(recipients.forWord("SQL"), "SELECT dbo.getsmsrecipient(?) AS RSPT");
    EXPECT_EQ(SqlText::procedureCall(Dialect::Oracle, ErpStatements::ProcessRecurrence, 2),
              "BEGIN DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS(?, ?); END;");
    EXPECT_EQ(SqlText::procedureCall(Dialect::SqlServer, ErpStatements::PosRegistration, 7),
              "EXEC p_kvs$postasks_ins ?, ?, ?, ?, ?, ?, ?");
    EXPECT_EQ(SqlText::procedureCall(Dialect::MySql, ErpStatements::PosRegistration, 7),
              "CALL p_kvs$postasks_ins(?, ?, ?, ?, ?, ?, ?)");
    for (Dialect dialect : {Dialect::SqlServer, Dialect::Oracle, Dialect::MySql})
        EXPECT_FALSE(DbInsertCommand::text(dialect, ErpStatements::TasksTable, {"NAME"}, "CODE").isEmpty());
    for (const SqlText &statement : {ErpStatements::moduleName(), ErpStatements::multipleValues(),
                                     ErpStatements::updateTask(), ErpStatements::insertRecipient()}) {
        for (const char *word : {"SQL", "ORACLE", "MYSQL"}) {
            EXPECT_TRUE(statement.forWord(word).contains('?')) << word;
            EXPECT_FALSE(statement.forWord(word).contains("'")) << word;
        }
    }
}
