#include "datafetch/CJob.h"
#include "datafetch/FetchStatements.h"
#include "datafetch/QueueWriter.h"

#include <gtest/gtest.h>

namespace {

QStringList defaultJobMapping()
{
    // The default job maps ACKREQD, FLASH, MESSAGE_TEXT and MESSAGE_TO only.
    QStringList map;
    for (const QString &key : FetchStatements::mappingKeys()) {
        if (key == u"ACKREQD")
            map << QStringLiteral("SMS_ACKREQD");
        else if (key == u"FLASH")
            map << QStringLiteral("SMS_FLASH");
        else if (key == u"MESSAGE_TEXT")
            map << QStringLiteral("TEXT");
        else if (key == u"MESSAGE_TO")
            map << QStringLiteral("MOBILENO");
        else
            map << QString();
    }
    return map;
}

} // namespace

TEST(FetchStatements, ColumnListKeepsOrderAndDuplicates)
{
    EXPECT_EQ(FetchStatements::mappingKeys().size(), 26);
    EXPECT_EQ(FetchStatements::columnList(defaultJobMapping(), QStringLiteral("CODE"), QStringLiteral("STATUS")),
              QStringLiteral("TEXT,MOBILENO,SMS_ACKREQD,SMS_FLASH,CODE,STATUS"));

    QStringList map(26);
    map[4] = QStringLiteral(" MSG ");
    map[5] = QStringLiteral("PHONE");
    map[22] = QStringLiteral("PHONE");
    map[14] = QStringLiteral("FLAG");
    EXPECT_EQ(FetchStatements::columnList(map, QString(), QStringLiteral("FLAG")),
              QStringLiteral("MSG,PHONE,FLAG,PHONE,FLAG"));
}

TEST(FetchStatements, TextsPerDialect)
{
    const QString list = QStringLiteral("TEXT,MOBILENO,SMS_ACKREQD,SMS_FLASH,CODE,STATUS");
    struct Case {
        QString actual;
        const char *expected;
    };
    const Case cases[] = {
        {FetchStatements::fetch("MYSQL", "KVS$VALID_SMS", list, "STATUS", "30", {"CODE"}),
         "SELECT TEXT,MOBILENO,SMS_ACKREQD,SMS_FLASH,CODE,STATUS FROM KVS$VALID_SMS WHERE STATUS = 0 ORDER BY CODE "
         "LIMIT 30 OFFSET ?"},
        {FetchStatements::fetch("mysql", "T", "A,S", "S", "0", {"A"}), "SELECT A,S FROM T WHERE S = 0 ORDER BY A LIMIT 0 OFFSET ?"},
        {FetchStatements::fetch("SQL", "T", "A,S", "S", "50", {"A", "B"}),
         "SELECT A,S FROM [T] WHERE S = 0 ORDER BY A,B OFFSET ? ROWS FETCH NEXT 50 ROWS ONLY"},
        {FetchStatements::fetch("SQL", "T", "A,S", "S", "0", {"A"}), "SELECT TOP 0 A,S FROM [T] WHERE S = 0"},
        {FetchStatements::fetch("ORACLE", "T", "A,S", "S", "1", {"A"}),
         "SELECT A,S FROM T WHERE S = 0 ORDER BY A OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"},
        {FetchStatements::fetch("ORACLE", "T", "A,S", "S", "50", {"A"}),
         "SELECT A,S FROM T WHERE S = 0 ORDER BY A OFFSET ? ROWS FETCH NEXT 50 ROWS ONLY"},
        {FetchStatements::fetch("FOXPRO", "T", "A,S", "S", "50", {"A"}), "A,S"},
        {FetchStatements::count("SQL", "T", "S"), "SELECT COUNT(1) FROM [T] WHERE S = 0"},
        {FetchStatements::count("ORACLE", "T", "S"), "SELECT COUNT(1) FROM T WHERE S = 0"},
        {FetchStatements::count("MYSQL", "T", "S"), "SELECT COUNT(1) FROM T WHERE S = 0"},
        {FetchStatements::mark("SQL", "T", "S", "I"), "UPDATE [T] SET S = 1 WHERE I = ?"},
        {FetchStatements::mark("ORACLE", "T", "S", "I"), "UPDATE T SET S = 1 WHERE I = ?"},
        {FetchStatements::mark("MYSQL", "T", "S", "I"), "UPDATE T SET S = 1 WHERE I = ?"},
        {FetchStatements::statusCheck("SQL", "T", "S"), "SELECT 1 FROM [T] WHERE S NOT IN (0,1)"},
        {FetchStatements::statusCheck("MYSQL", "T", "S"), "SELECT 1 FROM T WHERE S NOT IN (0,1)"},
        {FetchStatements::markByValues("MYSQL", "T", "S", {"A", "B"}, {false, true}),
         "UPDATE T SET S = 1 WHERE S = 0 AND A = ? AND B IS NULL LIMIT 1"},
        {FetchStatements::markByValues("SQL", "T", "S", {"A"}, {false}),
         "UPDATE TOP (1) [T] SET S = 1 WHERE S = 0 AND A = ?"},
        {FetchStatements::markByValues("ORACLE", "T", "S", {"A", "B"}, {true, false}),
         "UPDATE T SET S = 1 WHERE S = 0 AND A IS NULL AND B = ? AND ROWNUM = 1"},
        // A schema-qualified table: each part bracketed on its own, bare in the other dialects.
        {FetchStatements::fetch("SQL", "dbo.OUTBOX", "A,S", "S", "5", {"A"}),
         "SELECT A,S FROM [dbo].[OUTBOX] WHERE S = 0 ORDER BY A OFFSET ? ROWS FETCH NEXT 5 ROWS ONLY"},
        {FetchStatements::count("SQL", "dbo.OUTBOX", "S"), "SELECT COUNT(1) FROM [dbo].[OUTBOX] WHERE S = 0"},
        {FetchStatements::mark("SQL", "dbo.OUTBOX", "S", "I"), "UPDATE [dbo].[OUTBOX] SET S = 1 WHERE I = ?"},
        {FetchStatements::statusCheck("SQL", "dbo.OUTBOX", "S"), "SELECT 1 FROM [dbo].[OUTBOX] WHERE S NOT IN (0,1)"},
        {FetchStatements::markByValues("SQL", "dbo.OUTBOX", "S", {"A"}, {false}),
         "UPDATE TOP (1) [dbo].[OUTBOX] SET S = 1 WHERE S = 0 AND A = ?"},
        {FetchStatements::fetch("MYSQL", "erp.OUTBOX", "A,S", "S", "5", {"A"}),
         "SELECT A,S FROM erp.OUTBOX WHERE S = 0 ORDER BY A LIMIT 5 OFFSET ?"},
        {FetchStatements::count("MYSQL", "erp.OUTBOX", "S"), "SELECT COUNT(1) FROM erp.OUTBOX WHERE S = 0"},
        {FetchStatements::fetch("ORACLE", "KVS.OUTBOX", "A,S", "S", "5", {"A"}),
         "SELECT A,S FROM KVS.OUTBOX WHERE S = 0 ORDER BY A OFFSET ? ROWS FETCH NEXT 5 ROWS ONLY"},
        {FetchStatements::markByValues("ORACLE", "KVS.OUTBOX", "S", {"A"}, {false}),
         "UPDATE KVS.OUTBOX SET S = 1 WHERE S = 0 AND A = ? AND ROWNUM = 1"},
        {FetchStatements::unmark("SQL", "T", "S", "I"), "UPDATE [T] SET S = 0 WHERE I = ?"},
        {FetchStatements::unmark("MYSQL", "T", "S", "I"), "UPDATE T SET S = 0 WHERE I = ?"},
        {FetchStatements::markByValues("MYSQL", "T", "S", {"A", "B"}, {false, true}, true),
         "UPDATE T SET S = 0 WHERE S = 1 AND A = ? AND B IS NULL LIMIT 1"},
        {FetchStatements::markByValues("ORACLE", "T", "S", {"A"}, {false}, true),
         "UPDATE T SET S = 0 WHERE S = 1 AND A = ? AND ROWNUM = 1"},
        {FetchStatements::jobState(), "UPDATE SMS_JOBS SET STATE = ? WHERE ID = ?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
}

TEST(FetchStatements, IdentifiersFromSettings)
{
    for (const char *good : {"KVS$VALID_SMS", "dbo.OUTBOX", "_x", "A1#", "s.t$"})
        EXPECT_TRUE(FetchStatements::isIdentifier(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "1T", "T; DROP TABLE X", "a.b.c", "T--", "[T]", "a b", "T'", "a.", ".a", "x=1"})
        EXPECT_FALSE(FetchStatements::isIdentifier(QString::fromLatin1(bad))) << bad;
}

TEST(QueueWriter, InsertTextPerServerDialect)
{
    const QString columns = QStringLiteral(
        "INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, JOB_ID, MESSAGE_TEXT, MESSAGE_TO, "
        "SENDER_ADDRESS, CREATE_DATE, CREATE_TIME, SCHEDULED_DATE, SCHEDULED_TIME, UNICODE, ADDR_TON, ADDR_NPI, "
        "ACKREQD, FLASH, CUSTOM_ID) VALUES (");
    EXPECT_EQ(QueueWriter::insertSql(QStringLiteral("MYSQL")),
              columns + QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    EXPECT_EQ(QueueWriter::insertSql(QStringLiteral("oracle")),
              columns
                  + QStringLiteral("?, ?, ?, ?, ?, ?, ?, TO_DATE(?, 'YYYYMMDD'), ?, TO_DATE(?, 'YYYYMMDD'), ?, ?, ?, "
                                   "?, ?, ?, ?)"));
}

TEST(CJob, BatchSizeByConnectionType)
{
    const QVariant null = QVariant(QMetaType::fromType<int>());
    struct Case {
        QVariant type, interval, max;
        qint32 expected;
    };
    const Case cases[] = {
        {"P", 5, 10, 5},
        {"p", 5, null, 5},
        {"S", 5, 10, 50},
        {"S", 5, null, 0},
        {"H", 5, 10, 0},
        {null, 5, 10, 0},
        {"P", null, 10, 0},
        {"P", "7.6", 0, 8},
        {"P", "2.5", 0, 2},
        {"S", "3.5", "2", 8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CJob::BatchSizeFor(c.type, c.interval, c.max), c.expected)
            << c.type.toString().toStdString() << " " << c.interval.toString().toStdString();
}
