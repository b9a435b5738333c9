#include "common/JobSettings.h"

#include <gtest/gtest.h>

namespace {

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TEST(JobSettingsWriter, DefaultJobHasItsSeventeenLines)
{
    const QString conn = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=d;UID=u;PWD=p;PORT=1;OPTION=3");
    const QString expected = joinLines({
        "[DB]", "dbtype=MYSQL", "connectionstring=" + conn,
        "[SOURCEDETAILS]", "tablename=KVS$VALID_SMS", "statuscolumn=STATUS", "id=CODE",
        "[MAPPING]",
        "ORVANTE_KVS$EVENTS_NAME=KVS$EVENTS_NAME", "ORVANTE_KVS$TASKS_NAME=KVS$TASKS_NAME",
        "ORVANTE_ECODE=ECODE", "ACKREQD=SMS_ACKREQD", "FLASH=SMS_FLASH", "MESSAGE_TEXT=TEXT",
        "MESSAGE_TO=MOBILENO",
        "[POLLFREQUENCY]", "every=10",
    });
    const QString text = JobSettings::defaultJobText(QStringLiteral("MYSQL"), conn);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 17);
    EXPECT_TRUE(text.endsWith(QStringLiteral("every=10\r\n")));
}

TEST(JobSettingsWriter, EditorFormsWriteEveryLineInOrder)
{
    JobSettings::DatabaseJob db;
    db.dbType = QStringLiteral("ORACLE");
    db.connectionString = QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=a;Password=b;Data Source=c");
    db.tableName = QStringLiteral("T");
    db.statusColumn = QStringLiteral("S");
    db.mapping = {{QStringLiteral("ID"), QString()}, {QStringLiteral("MESSAGE_TEXT"), QStringLiteral("TXT")}};
    db.every = QStringLiteral(" 5");
    EXPECT_EQ(JobSettings::databaseJobText(db),
              joinLines({"[DB]", "dbtype=ORACLE", "connectionstring=" + db.connectionString,
                         "[SOURCEDETAILS]", "tablename=T", "statuscolumn=S", "id=",
                         "[MAPPING]", "ID= ", "MESSAGE_TEXT=TXT ", "[POLLFREQUENCY]", "every= 5"}));

    JobSettings::TextJob tx{QStringLiteral("/u "), QStringLiteral("/s"), QStringLiteral("/e"),
                            QStringLiteral("*.txt"), QStringLiteral("10"), QStringLiteral("0"),
                            QStringLiteral("3")};
    EXPECT_EQ(JobSettings::textJobText(tx),
              joinLines({"[FOLDERS]", "unsent=/u ", "sent=/s", "error=/e", "ext=*.txt",
                         "[OTHERS]", "maxsent=10", "maxerror=0", "[POLLFREQUENCY]", "every=3"}));
}

TEST(JobSettingsReader, LooksUpValuesByTheFormatsRules)
{
    const QString longValue(300, u'x');
    QString text = joinLines({
        "[DB]",
        "dbtype=  MYSQL  ",
        "connectionstring=Driver={X};SERVER=a;PWD=p=q;x",
        "long=" + longValue,
        "dup=first",
        "dup=second",
        "[SOURCEDETAILS]",
        "id=",
        "statuscolumn=STATUS",
        "[MAPPING]",
        "MESSAGE_TEXT= ",
        "Mixed_Case=v",
    });
    text += QStringLiteral("[NUL]\r\nk=ab") + QChar(u'\0') + QStringLiteral("cd \r\n");
    text += QStringLiteral("[db]\r\nlater=only in the second DB section\r\n");
    const JobSettings s(text);

    struct Case {
        const char *section;
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"DB", "dbtype", "MYSQL"},
        {"db", "DBTYPE", "MYSQL"},
        {"DB", "connectionstring", "Driver={X};SERVER=a;PWD=p=q;x"},
        {"DB", "long", longValue},
        {"DB", "dup", "first"},
        {"DB", "absent", ""},
        {"NOSUCH", "dbtype", ""},
        {"SOURCEDETAILS", "id", ""},
        {"SOURCEDETAILS", "dbtype", ""}, // keys belong to their own section
        {"MAPPING", "MESSAGE_TEXT", ""},
        {"mapping", "mixed_case", "v"},
        {"NUL", "k", "ab"},
        {"DB", "later", ""}, // the first matching section wins
    };
    for (const Case &c : cases) {
        const QString got = s.value(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        EXPECT_EQ(got, c.expected) << c.section << "/" << c.key;
        EXPECT_FALSE(got.isNull());
    }
    EXPECT_EQ(s.value(QStringLiteral("DB"), QStringLiteral("long")).size(), 300);
}

TEST(JobSettingsReader, EmptyAndLineEndVariants)
{
    EXPECT_EQ(JobSettings::value(QString(), QStringLiteral("DB"), QStringLiteral("dbtype")), QString());
    EXPECT_EQ(JobSettings::value(QStringLiteral("\r\n"), QStringLiteral("DB"), QStringLiteral("x")), QString());
    EXPECT_EQ(JobSettings::value(QStringLiteral("[A]\nk=1\n[B]\rk=2"), QStringLiteral("b"), QStringLiteral("K")),
              QStringLiteral("2"));
    EXPECT_EQ(JobSettings::value(QStringLiteral("k=outside\r\n[A]\r\n"), QStringLiteral("A"), QStringLiteral("k")),
              QString());
}

TEST(JobSettingsReader, EditorTextsReadBackTheirFields)
{
    JobSettings::DatabaseJob db;
    db.dbType = QStringLiteral("SQL");
    db.connectionString = QStringLiteral("Provider=SQLOLEDB.1;Password=a;b=c;User ID=u");
    db.tableName = QStringLiteral("dbo.OUTBOX");
    db.statusColumn = QStringLiteral("SENT");
    db.mapping = {{QStringLiteral("MESSAGE_TO"), QStringLiteral("PHONE")}, {QStringLiteral("FLASH"), QString()}};
    db.every = QStringLiteral("30");
    const JobSettings s(JobSettings::databaseJobText(db));
    EXPECT_EQ(s.value(QStringLiteral("DB"), QStringLiteral("connectionstring")), db.connectionString);
    EXPECT_EQ(s.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("tablename")), db.tableName);
    EXPECT_EQ(s.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("id")), QString());
    EXPECT_EQ(s.value(QStringLiteral("MAPPING"), QStringLiteral("MESSAGE_TO")), QStringLiteral("PHONE"));
    EXPECT_EQ(s.value(QStringLiteral("MAPPING"), QStringLiteral("FLASH")), QString());
    EXPECT_EQ(s.value(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every")), QStringLiteral("30"));
}

TEST(JobSettingsReader, EditorFormsReadBackWhole)
{
    JobSettings::DatabaseJob db;
    db.dbType = QStringLiteral("ORACLE");
    db.connectionString = QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=x=y;User ID=u");
    db.tableName = QStringLiteral("OUTBOX");
    db.statusColumn = QStringLiteral("SENT");
    db.idColumn = QStringLiteral("ID");
    db.mapping = {{QStringLiteral("MESSAGE_TO"), QStringLiteral("PHONE")}};
    db.every = QStringLiteral("2.5");
    const JobSettings::DatabaseJob dbRead = JobSettings(JobSettings::databaseJobText(db)).databaseJob();
    EXPECT_EQ(dbRead.dbType, db.dbType);
    EXPECT_EQ(dbRead.connectionString, db.connectionString); // the "=" after the first stays in the value
    EXPECT_EQ(dbRead.tableName, db.tableName);
    EXPECT_EQ(dbRead.statusColumn, db.statusColumn);
    EXPECT_EQ(dbRead.idColumn, db.idColumn);
    EXPECT_TRUE(dbRead.mapping.isEmpty());
    EXPECT_EQ(dbRead.every, db.every);

    const JobSettings::TextJob text{QStringLiteral("/in"), QStringLiteral("/done"), QStringLiteral("/bad"),
                                    QStringLiteral("*.msg"), QStringLiteral("10"), QStringLiteral("0"),
                                    QStringLiteral("1")};
    const JobSettings::TextJob textRead = JobSettings(JobSettings::textJobText(text)).textJob();
    EXPECT_EQ(textRead.unsent, text.unsent);
    EXPECT_EQ(textRead.sent, text.sent);
    EXPECT_EQ(textRead.error, text.error);
    EXPECT_EQ(textRead.ext, text.ext);
    EXPECT_EQ(textRead.maxSent, text.maxSent);
    EXPECT_EQ(textRead.maxError, text.maxError);
    EXPECT_EQ(textRead.every, text.every);

    // The other form's text, or none, reads as blanks.
    const JobSettings::DatabaseJob none = JobSettings(JobSettings::textJobText(text)).databaseJob();
    EXPECT_TRUE(none.dbType.isEmpty() && none.connectionString.isEmpty() && none.tableName.isEmpty());
    EXPECT_EQ(none.every, text.every); // the poll period is shared
    EXPECT_TRUE(JobSettings().textJob().unsent.isEmpty());
}
