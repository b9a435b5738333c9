#include "EditorFixture.h"

#include "common/JobSettings.h"
#include "platform/db/ConnectionString.h"
#include "server/config/JobEditorState.h"
#include "server/config/SourceConnectionStrings.h"

using SCS = SourceConnectionStrings;

namespace {

const QString OracleText = QStringLiteral(
    "Provider=ORAOLEDB.ORACLE.1;User ID=u;Password=p;Data Source=(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=h)"
    "(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=s)))");
const QString SqlText = QStringLiteral(
    "Provider=SQLOLEDB.1;Password=p;Persist Security Info=False;User ID= u;Initial Catalog=d;Data Source=srv");
const QString MySqlText =
    QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=srv;port=3306;DATABASE=d;UID=u;PWD=p;OPTION=18475");

SCS::Fields parsed(const QString &text, const QString &kind, SCS::ParseResult expected = SCS::ParseResult::Filled)
{
    SCS::Fields fields;
    EXPECT_EQ(SCS::ParseSourceConnectionString(text, kind, fields), expected) << text.toStdString();
    return fields;
}

} // namespace

TEST(SourceConnectionStringsTest, EachKindBuildsItsStoredFormAndReadsBackIntoItsFields)
{
    EXPECT_EQ(SCS::oracle(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("h"), QStringLiteral("s"),
                          QStringLiteral("1521")),
              OracleText);
    EXPECT_EQ(SCS::build(QStringLiteral("sql"), QStringLiteral("srv"), QStringLiteral("d"), QStringLiteral("u"),
                         QStringLiteral("p"), QString(), QString()),
              SqlText);
    EXPECT_EQ(SCS::mySql(QStringLiteral("srv"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("p"),
                         QStringLiteral("  ")),
              MySqlText);
    EXPECT_TRUE(SCS::build(QStringLiteral("FOXPRO"), QStringLiteral("srv"), {}, {}, {}, {}, {}).isEmpty());

    const SCS::Fields o = parsed(OracleText, QStringLiteral("ORACLE"));
    EXPECT_EQ(o.kind, SCS::Oracle);
    EXPECT_EQ(QStringList({o.oracleUser, o.oraclePassword, o.oracleHost, o.oracleService, o.oraclePort}),
              QStringList({"u", "p", "h", "s", "1521"}));
    const SCS::Fields q = parsed(SqlText, QStringLiteral("SQL"));
    EXPECT_EQ(q.kind, SCS::SqlServer);
    EXPECT_EQ(QStringList({q.sqlServer, q.sqlCatalog, q.sqlUser, q.sqlPassword}),
              QStringList({"srv", "d", "u", "p"}));
    const SCS::Fields m = parsed(MySqlText, QStringLiteral("mysql"));
    EXPECT_EQ(m.kind, SCS::MySql);
    EXPECT_EQ(QStringList({m.mysqlServer, m.mysqlDatabase, m.mysqlPort, m.mysqlUid, m.mysqlPassword}),
              QStringList({"srv", "d", "3306", "u", "p"}));
}

TEST(SourceConnectionStringsTest, TooFewPartsChangeNothingAndEnoughAreAccepted)
{
    struct Case {
        const char *text;
        const char *kind;
        SCS::ParseResult result;
    };
    const Case cases[] = {
        {"Provider=SQLOLEDB.1;Password=p;User ID=u;Data Source=srv", "SQL", SCS::ParseResult::TooFewParts},
        {"Provider=SQLOLEDB.1;Password=p;User ID=u;Initial Catalog=d;Data Source=srv", "SQL", SCS::ParseResult::Filled},
        {"Provider=ORAOLEDB.ORACLE.1;User ID=u;Password=p", "ORACLE", SCS::ParseResult::TooFewParts},
        {"DRIVER={x};SERVER=s;DATABASE=d;UID=u;PWD=p;PORT=1", "MYSQL", SCS::ParseResult::TooFewParts},
        {"anything", "", SCS::ParseResult::OtherKind},
        {"Provider=VFPOLEDB.1;Data Source=c:\\data", "FOXPRO", SCS::ParseResult::FoxPro},
        {"Provider=vfpoledb.1;Data Source=c:\\data;a;b;c;d;e", "MYSQL", SCS::ParseResult::FoxPro},
    };
    for (const Case &c : cases) {
        SCS::Fields fields;
        fields.sqlServer = QStringLiteral("kept");
        EXPECT_EQ(SCS::ParseSourceConnectionString(QString::fromLatin1(c.text), QString::fromLatin1(c.kind), fields),
                  c.result)
            << c.text;
        if (c.result != SCS::ParseResult::Filled) {
            EXPECT_EQ(fields.sqlServer, QStringLiteral("kept")) << c.text;
        }
    }
    EXPECT_EQ(SCS::unsupportedText(), QStringLiteral("Visual FoxPro sources are not supported on this platform."));
}

TEST(SourceConnectionStringsTest, APartCountsOnlyForItsOwnKey)
{
    // "PWD=export" holds PORT, "DATABASE=myserver" holds SERVER: neither fills another box.
    const SCS::Fields m = parsed(
        QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=srv;port=3307;DATABASE=myserver;UID=squid;"
                       "PWD=export;OPTION=18475"),
        QStringLiteral("MYSQL"));
    EXPECT_EQ(QStringList({m.mysqlServer, m.mysqlDatabase, m.mysqlPort, m.mysqlUid, m.mysqlPassword}),
              QStringList({"srv", "myserver", "3307", "squid", "export"}));

    const SCS::Fields q = parsed(QStringLiteral("Provider=SQLOLEDB.1;Password=  se cret  ;Persist Security Info=False;"
                                                "User ID= u;Initial Catalog=d;Data Source=srv"),
                                 QStringLiteral("SQL"));
    EXPECT_EQ(q.sqlPassword, QStringLiteral("se cret")) << "blanks around a password are lost";

    EXPECT_EQ(SCS::GetOracleInfo(QStringLiteral("Data Source=orcl"), 1), QString());
    EXPECT_EQ(SCS::GetOracleInfo(OracleText, 2), QStringLiteral("s"));
    EXPECT_EQ(SCS::GetOracleInfo(OracleText, 4), QString());
}

TEST(SourceConnectionStringsTest, TheDefaultJobsServerStringReadsBack)
{
    const QString server = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=db1;DATABASE=qova;UID=q;PWD=pw;"
                                          "PORT=3306;OPTION=3");
    const QString text = JobSettings::defaultJobText(QStringLiteral("MYSQL"), server);
    const SCS::Fields m = parsed(JobSettings::value(text, QStringLiteral("DB"), QStringLiteral("connectionstring")),
                                 JobSettings::value(text, QStringLiteral("DB"), QStringLiteral("dbtype")));
    EXPECT_EQ(QStringList({m.mysqlServer, m.mysqlDatabase, m.mysqlPort, m.mysqlUid, m.mysqlPassword}),
              QStringList({"db1", "qova", "3306", "q", "pw"}));
}

TEST(SourceConnectionStringsTest, TheStoredFormsOpenThroughThePlatformsDrivers)
{
    const SqlConnectionSettings mysql = ConnectionString(MySqlText).translate(15, QStringLiteral("OracleDrv"));
    EXPECT_EQ(mysql.driver, QStringLiteral("QMYSQL")) << mysql.error.toStdString();
    EXPECT_EQ(mysql.port, 3306);
    EXPECT_EQ(mysql.databaseName, QStringLiteral("d"));
    EXPECT_EQ(mysql.userName, QStringLiteral("u"));

    const SqlConnectionSettings sql = ConnectionString(SqlText).translate(15, QStringLiteral("OracleDrv"));
    EXPECT_EQ(sql.driver, QStringLiteral("QODBC")) << sql.error.toStdString();
    EXPECT_TRUE(sql.databaseName.contains(QLatin1String("srv"))) << sql.describe().toStdString();

    const SqlConnectionSettings oracle = ConnectionString(OracleText).translate(15, QStringLiteral("OracleDrv"));
    EXPECT_EQ(oracle.driver, QStringLiteral("QODBC")) << oracle.error.toStdString();
    EXPECT_TRUE(oracle.databaseName.contains(QLatin1String("OracleDrv"))) << oracle.describe().toStdString();
}

namespace {

class SourceTestTest : public EditorFixture
{
protected:
    SCS::Fields mysqlFields(const QString &password)
    {
        SCS::Fields f;
        f.kind = SCS::MySql;
        f.mysqlServer = db().host();
        f.mysqlDatabase = db().name();
        f.mysqlPort = QString::number(db().port());
        f.mysqlUid = db().user();
        f.mysqlPassword = password;
        return f;
    }
    JobEditorState job;
};

} // namespace

TEST_F(SourceTestTest, ASuccessSetsBothValuesAndAFailureEmptiesThemWithoutShowingThePassword)
{
    ASSERT_TRUE(SCS::testFields(job, mysqlFields(db().password()), true));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Source database connection successful.")});
    EXPECT_EQ(job.SourceDBType, QStringLiteral("MYSQL"));
    EXPECT_EQ(job.SourceConnectionString,
              SCS::mySql(db().host(), db().name(), db().user(), db().password(), QString::number(db().port())));

    m_sink->clear();
    const QString wrong = QStringLiteral("Wr0ngSecretXyz");
    EXPECT_FALSE(SCS::testFields(job, mysqlFields(wrong), true));
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().at(0).startsWith(
        QStringLiteral("Source database connection failed. The Error description is given below.\r\n\r\n")));
    EXPECT_FALSE(boxTexts().at(0).contains(wrong));
    EXPECT_TRUE(job.SourceDBType.isEmpty());
    EXPECT_TRUE(job.SourceConnectionString.isEmpty());

    m_sink->clear();
    EXPECT_FALSE(SCS::testFields(job, mysqlFields(wrong), false));
    EXPECT_TRUE(boxTexts().isEmpty()) << "a silent test shows nothing";
}
