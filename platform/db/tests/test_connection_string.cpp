#include "platform/db/ConnectionString.h"
#include "platform/registry/RegistryFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ConnectionStringParse, KeysMatchWithoutCaseAndBlanksValuesUnquoted)
{
    const ConnectionString cs(QStringLiteral(
        " Driver = {MySQL ODBC 3.51 Driver} ;server= db1 ;;PWD={a;b}}c};User ID=\"x;\"\"y\";"
        "Data Source='it''s';Empty=;NoValue;port=1;PORT=2"));
    const struct {
        const char *key;
        const char *value;
    } cases[] = {
        {"DRIVER", "MySQL ODBC 3.51 Driver"},
        {"Server", "db1"},
        {"pwd", "a;b}c"},
        {"user id", "x;\"y"},
        {"  DATA SOURCE ", "it's"},
        {"Empty", ""},
        {"Port", "2"}, // the last one counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(cs.value(QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;
    EXPECT_TRUE(cs.contains(QStringLiteral("empty")));
    EXPECT_FALSE(cs.contains(QStringLiteral("NoValue")));
    EXPECT_EQ(cs.keys(), (QStringList{"Driver", "server", "PWD", "User ID", "Data Source", "Empty", "port"}));
}

TEST(ConnectionStringParse, UnclosedBraceTakesTheRest)
{
    const ConnectionString cs(QStringLiteral("UID=u;PWD={abc;DATABASE=d"));
    EXPECT_EQ(cs.value(QStringLiteral("PWD")), QStringLiteral("abc;DATABASE=d"));
    EXPECT_FALSE(cs.contains(QStringLiteral("DATABASE")));
}

TEST(ConnectionStringParse, ToStringRoundTripsAwkwardValues)
{
    const QStringList values{"plain", "a;b", "{x}", " lead", "trail ", "q\"uote", "it's", "=eq="};
    for (const char *provider : {"Driver={MySQL ODBC 3.51 Driver}", "Provider=SQLOLEDB.1"}) {
        ConnectionString cs(QString::fromLatin1(provider));
        for (int i = 0; i < values.size(); ++i)
            cs.setValue(QStringLiteral("K%1").arg(i), values[i]);
        const ConnectionString back(cs.toString());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(back.value(QStringLiteral("K%1").arg(i)), values[i]) << provider << " " << cs.toString().toStdString();
    }
}

TEST(ConnectionStringParse, MaskedTextHidesPasswords)
{
    const ConnectionString cs(QStringLiteral("Provider=SQLOLEDB.1;Password={p;w};User ID=sa;Data Source=h"));
    EXPECT_FALSE(cs.maskedText().contains(QLatin1String("p;w")));
    EXPECT_TRUE(cs.maskedText().contains(QLatin1String("User ID=sa")));
}

struct TranslationCase {
    const char *label;
    const char *text;
    const char *driver;
    const char *host;
    int port;
    const char *database;
    const char *user;
    const char *password;
    const char *options;
    const char *init;
    const char *error; // expected error text; the other fields then do not count
};

const char *const kMyOpt = "MYSQL_OPT_CONNECT_TIMEOUT=15;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30";
const char *const kMyOptFound =
    "MYSQL_OPT_CONNECT_TIMEOUT=15;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30;CLIENT_FOUND_ROWS";
const char *const kOdbcOpt = "SQL_ATTR_LOGIN_TIMEOUT=15";
const char *const kUtf8 = "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci";

const TranslationCase kTranslations[] = {
    {"mysql stored form",
     "Driver={MySQL ODBC 3.51 Driver};SERVER=db.example;DATABASE=qova;UID=qova;PWD=s3cret;PORT=3307;OPTION=3",
     "QMYSQL", "db.example", 3307, "qova", "qova", "s3cret", kMyOptFound, kUtf8, nullptr},
    {"mysql lower-case keys, blanks, default port, OPTION 0",
     " driver = {MySQL ODBC 3.51 Driver} ; server = 10.0.0.5 ; database=kvs;uid=u ;pwd= p ;option=0",
     "QMYSQL", "10.0.0.5", 3306, "kvs", "u", "p", kMyOpt, kUtf8, nullptr},
    {"mysql braced password", "Driver={MySQL ODBC 5.1 Driver};SERVER=h;UID=u;PWD={a;b}}c};DATABASE=d",
     "QMYSQL", "h", 3306, "d", "u", "a;b}c", kMyOpt, kUtf8, nullptr},
    {"mysql synonyms, no server", "DRIVER={MySQL ODBC 3.51 Driver};DB=d;USER=u;PASSWORD=pw",
     "QMYSQL", "localhost", 3306, "d", "u", "pw", kMyOpt, kUtf8, nullptr},
    {"mysql through MSDASQL", "Provider=MSDASQL.1;Driver={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=d;OPTION=2",
     "QMYSQL", "h", 3306, "d", "", "", kMyOptFound, kUtf8, nullptr},
    {"mysql bad port", "Driver={MySQL ODBC 3.51 Driver};SERVER=h;PORT=33x6", "", "", -1, "", "", "", "", nullptr,
     "The port \"33x6\" is not valid"},
    {"sql server host,port",
     "Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=KVS;Data Source=sql01,1500",
     "QODBC", "", -1,
     "DRIVER={FreeTDS};SERVER=sql01;PORT=1500;DATABASE=KVS;UID=sa;PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8", "", "",
     kOdbcOpt, nullptr, nullptr},
    {"sql server named instance",
     "Provider=SQLOLEDB.1;User ID=sa;Password=pw;Initial Catalog=KVS;Data Source=sql01\\SQLEXPRESS", "QODBC", "", -1,
     "DRIVER={FreeTDS};SERVER=sql01\\SQLEXPRESS;DATABASE=KVS;UID=sa;PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8", "",
     "", kOdbcOpt, nullptr, nullptr},
    {"sql server (local), lower-case provider, default port",
     "provider=sqloledb;user id=sa;password=pw;initial catalog=KVS;data source=(local)", "QODBC", "", -1,
     "DRIVER={FreeTDS};SERVER=localhost;PORT=1433;DATABASE=KVS;UID=sa;PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8", "",
     "", kOdbcOpt, nullptr, nullptr},
    {"sql server password needing braces",
     "Provider=SQLOLEDB.1;Password=\"p;w}\";User ID=sa;Data Source=h", "QODBC", "", -1,
     "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD={p;w}}};TDS_Version=7.4;ClientCharset=UTF-8", "", "", kOdbcOpt,
     nullptr, nullptr},
    {"sql server bad port", "Provider=SQLOLEDB.1;Data Source=h,99999", "", "", -1, "", "", "", "", nullptr,
     "The port \"99999\" is not valid"},
    {"oracle stored form",
     "Provider=ORAOLEDB.ORACLE.1;User ID=kvs;Password=pw;Data Source=ORCL;Persist Security Info=False", "QODBC", "",
     -1, "DRIVER={Test Oracle Driver};DBQ=ORCL;UID=kvs;PWD=pw", "", "", kOdbcOpt, nullptr, nullptr},
    {"oracle easy connect", "Provider=OraOLEDB.Oracle;Data Source=dbhost:1521/KVS;User ID=kvs;Password=p w",
     "QODBC", "", -1, "DRIVER={Test Oracle Driver};DBQ=dbhost:1521/KVS;UID=kvs;PWD=p w", "", "", kOdbcOpt, nullptr,
     nullptr},
    {"foxpro", "Provider=VFPOLEDB.1;Data Source=C:\\data\\kvs.dbc", "", "", -1, "", "", "", "", nullptr,
     "The Visual FoxPro provider \"VFPOLEDB.1\" is not supported on this platform"},
    {"unknown provider", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", "", "", -1, "", "", "", "", nullptr,
     "The database provider \"Microsoft.Jet.OLEDB.4.0\" is not supported"},
    {"unknown driver", "Driver={SQL Server};Server=x", "", "", -1, "", "", "", "", nullptr,
     "The ODBC driver \"SQL Server\" is not supported"},
    {"neither", "SERVER=x;UID=y", "", "", -1, "", "", "", "", nullptr,
     "The connection string names no database provider or driver"},
    {"empty", "  ", "", "", -1, "", "", "", "", nullptr, "The connection string is empty"},
};

TEST(ConnectionStringTranslate, Table)
{
    for (const TranslationCase &c : kTranslations) {
        SCOPED_TRACE(c.label);
        const SqlConnectionSettings s =
            ConnectionString(QString::fromUtf8(c.text)).translate(15, QStringLiteral("Test Oracle Driver"));
        if (c.error) {
            EXPECT_FALSE(s.isValid());
            EXPECT_EQ(s.error, QString::fromUtf8(c.error));
            EXPECT_TRUE(s.driver.isEmpty());
            continue;
        }
        ASSERT_TRUE(s.isValid()) << s.error.toStdString();
        EXPECT_EQ(s.driver, QString::fromUtf8(c.driver));
        EXPECT_EQ(s.hostName, QString::fromUtf8(c.host));
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.databaseName, QString::fromUtf8(c.database));
        EXPECT_EQ(s.userName, QString::fromUtf8(c.user));
        EXPECT_EQ(s.password, QString::fromUtf8(c.password));
        EXPECT_EQ(s.connectOptions, QString::fromUtf8(c.options));
        EXPECT_EQ(s.initStatements, c.init ? QStringList{QString::fromUtf8(c.init)} : QStringList{});
        EXPECT_FALSE(s.describe().contains(QLatin1String("pw"))) << s.describe().toStdString();
    }
}

TEST(ConnectionStringTranslate, TimeoutGoesIntoTheOptions)
{
    const auto my = ConnectionString(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h")).translate(4);
    EXPECT_EQ(my.connectOptions,
              QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=4;MYSQL_OPT_READ_TIMEOUT=30;MYSQL_OPT_WRITE_TIMEOUT=30"));
    const auto myShort = ConnectionString(QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h")).translate(4, {}, 2);
    EXPECT_EQ(myShort.connectOptions,
              QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=4;MYSQL_OPT_READ_TIMEOUT=2;MYSQL_OPT_WRITE_TIMEOUT=2"));
    const auto sql = ConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=h")).translate(7);
    EXPECT_EQ(sql.connectOptions, QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=7"));
    const auto none = ConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=h")).translate(0);
    EXPECT_EQ(none.connectOptions, QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
}

TEST(ConnectionStringTranslate, KindAndDialect)
{
    const struct {
        const char *text;
        ConnectionString::Kind kind;
        DBType::Dialect dialect;
    } cases[] = {
        {"Driver={MySQL ODBC 3.51 Driver};SERVER=h", ConnectionString::Kind::MySql, DBType::Dialect::MySql},
        {"Driver={MariaDB ODBC 3.1 Driver};SERVER=h", ConnectionString::Kind::MySql, DBType::Dialect::MySql},
        {"Provider=SQLOLEDB.1;Data Source=h", ConnectionString::Kind::SqlServer, DBType::Dialect::SqlServer},
        {"Provider=ORAOLEDB.ORACLE.1;Data Source=h", ConnectionString::Kind::Oracle, DBType::Dialect::Oracle},
        {"Provider=VFPOLEDB.1;Data Source=h", ConnectionString::Kind::FoxPro, DBType::Dialect::Other},
        {"Provider=SQLOLEDBX;Data Source=h", ConnectionString::Kind::Unknown, DBType::Dialect::Other},
        {"Driver={SQL Server}", ConnectionString::Kind::Unknown, DBType::Dialect::Other},
    };
    for (const auto &c : cases) {
        const ConnectionString cs(QString::fromLatin1(c.text));
        EXPECT_EQ(cs.kind(), c.kind) << c.text;
        EXPECT_EQ(cs.dialect(), c.dialect) << c.text;
    }
}

TEST(ConnectionStringTranslate, ArgumentsOverrideTheStringsCredentials)
{
    const struct {
        const char *text;
        const char *user;
        const char *password;
        const char *expectUser;
        const char *expectPassword;
        const char *expectDatabase; // the ODBC text for QODBC, else empty
    } cases[] = {
        {"Driver={MySQL ODBC 3.51 Driver};SERVER=h;uid=a;pwd=b", "u2", "p2", "u2", "p2", nullptr},
        {"Driver={MySQL ODBC 3.51 Driver};SERVER=h;uid=a;pwd=b", "", "", "a", "b", nullptr},
        {"Driver={MySQL ODBC 3.51 Driver};SERVER=h;USER=a", "", "p;2", "a", "p;2", nullptr},
        {"Provider=SQLOLEDB.1;Data Source=h;User ID=a;Password=b", "sa", "", "", "",
         "DRIVER={FreeTDS};SERVER=h;PORT=1433;UID=sa;PWD=b;TDS_Version=7.4;ClientCharset=UTF-8"},
        {"Provider=ORAOLEDB.ORACLE.1;Data Source=o", "kvs", "x;y", "", "", "DRIVER={D};DBQ=o;UID=kvs;PWD={x;y}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto s = ConnectionString(QString::fromLatin1(c.text))
                           .withCredentials(QString::fromLatin1(c.user), QString::fromLatin1(c.password))
                           .translate(15, QStringLiteral("D"));
        ASSERT_TRUE(s.isValid());
        EXPECT_EQ(s.userName, QString::fromLatin1(c.expectUser));
        EXPECT_EQ(s.password, QString::fromLatin1(c.expectPassword));
        if (c.expectDatabase) {
            EXPECT_EQ(s.databaseName, QString::fromLatin1(c.expectDatabase));
        }
    }
}

TEST(ConnectionStringTranslate, OracleDriverComesFromTheRegistryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("QOVA_REGISTRY");
    const bool wasSet = qEnvironmentVariableIsSet("QOVA_REGISTRY");
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    qputenv("QOVA_REGISTRY", path.toLocal8Bit());
    const ConnectionString cs(QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=u;Password=p;Data Source=ORCL"));

    // no file: the default name
    EXPECT_EQ(ConnectionString::oracleDriver(), ConnectionString::defaultOracleDriver());
    EXPECT_EQ(cs.translate().databaseName,
              QStringLiteral("DRIVER={%1};DBQ=ORCL;UID=u;PWD=p").arg(ConnectionString::defaultOracleDriver()));

    RegistryFile reg(path);
    ASSERT_TRUE(reg.setValue(ConnectionString::oracleDriverKey(), ConnectionString::oracleDriverValueName(),
                             RegistryValue::fromString(QStringLiteral("Oracle 21 ODBC driver"))));
    EXPECT_EQ(cs.translate().databaseName, QStringLiteral("DRIVER={Oracle 21 ODBC driver};DBQ=ORCL;UID=u;PWD=p"));

    // a wrong type or an empty text falls back to the default
    ASSERT_TRUE(reg.setValue(ConnectionString::oracleDriverKey(), ConnectionString::oracleDriverValueName(),
                             RegistryValue::fromDWord(1)));
    EXPECT_EQ(ConnectionString::oracleDriver(), ConnectionString::defaultOracleDriver());
    ASSERT_TRUE(reg.setValue(ConnectionString::oracleDriverKey(), ConnectionString::oracleDriverValueName(),
                             RegistryValue::fromString(QStringLiteral(" "))));
    EXPECT_EQ(ConnectionString::oracleDriver(), ConnectionString::defaultOracleDriver());

    if (wasSet)
        qputenv("QOVA_REGISTRY", saved);
    else
        qunsetenv("QOVA_REGISTRY");
}

} // namespace
