#include "util/HexForm.h"
#include "util/clsUtility.h"

#include "platform/registry/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString ServerKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS");
const QString ErpKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE11");
const QString ClientKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS Client");

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = QDir(tmp.path()).filePath(QStringLiteral("registry.reg"));
        qputenv("QOVA_REGISTRY", path.toUtf8());
    }
    void TearDown() override { qunsetenv("QOVA_REGISTRY"); }

    void store(const QString &key, const QString &name, const RegistryValue &value)
    {
        ASSERT_TRUE(RegistryFile(path).setValue(key, name, value));
    }
    QString raw(const QString &key, const QString &name) const
    {
        const auto v = RegistryFile(path).value(key, name);
        return v ? v->text : QStringLiteral("<missing>");
    }

    QTemporaryDir tmp;
    QString path;
    const clsUtility util;
};

TEST_F(RegistryTest, NoKeysGiveTheDefaults)
{
    EXPECT_EQ(util.DBString(), QString());
    EXPECT_EQ(util.AppVersion(), QString());
    EXPECT_EQ(util.DBType(), QStringLiteral("ORACLE"));
    EXPECT_EQ(util.DBString_ORVANTE(), QString());
    EXPECT_EQ(util.DBString_ORVANTE(true), QString());
    EXPECT_EQ(util.DBType_ORVANTE(), QString());
    EXPECT_EQ(util.DBString_QOVACLient(), QString());
    EXPECT_EQ(util.DBType_QOVACLient(), QString());
}

TEST_F(RegistryTest, StoredValuesReadByTypeAndForm)
{
    using Reader = std::function<QString(const clsUtility &)>;
    const Reader dbString = &clsUtility::DBString;
    const Reader dbType = &clsUtility::DBType;
    const Reader version = &clsUtility::AppVersion;
    const Reader clientType = &clsUtility::DBType_QOVACLient;
    struct Case {
        const char *label;
        QString key;
        QString name;
        RegistryValue value;
        Reader read;
        QString expected;
    };
    const Case cases[] = {
        {"hex form", ServerKey, "ConParam", RegistryValue::fromString("0041"), dbString, "A"},
        {"short last group", ServerKey, "ConParam", RegistryValue::fromString("0041004"), dbString,
         QStringLiteral("A") + QChar(4)},
        {"lower-case digits", ServerKey, "ConParam", RegistryValue::fromString("20ac0062"), dbString,
         QStringLiteral("\u20ACb")},
        {"not a hex form gives empty, not the default", ServerKey, "ConParam",
         RegistryValue::fromString("XYZW"), dbString, ""},
        {"REG_DWORD read as decimal, then decoded", ServerKey, "ConParam", RegistryValue::fromDWord(65),
         dbString, "e"},
        {"negative REG_DWORD as signed decimal", ServerKey, "Version",
         RegistryValue::fromDWord(0xFFFFFFFF), version, "-1"},
        {"REG_BINARY through Windows-1252", ServerKey, "Version",
         RegistryValue::fromBinary(QByteArray("\x80\x41", 2)), version, QStringLiteral("\u20ACA")},
        {"REG_BINARY without bytes is missing", ServerKey, "DBType", RegistryValue::fromBinary({}), dbType,
         "ORACLE"},
        {"empty DBType reads ORACLE", ServerKey, "DBType", RegistryValue::fromString(""), dbType, "ORACLE"},
        {"DBType as stored", ServerKey, "DBType", RegistryValue::fromString("mysql"), dbType, "mysql"},
        {"client DBType is read in hex form", ClientKey, "DBType", RegistryValue::fromString("00530051004C"),
         clientType, "SQL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(path);
        store(c.key, c.name, c.value);
        EXPECT_EQ(c.read(util), c.expected);
    }
}

TEST_F(RegistryTest, HexFormBothWays)
{
    const struct {
        QString text;
        QString hex;
    } cases[] = {{"abc", "006100620063"}, {"", ""}, {QStringLiteral("\u20AC"), "20AC"},
                 {QStringLiteral("\uFFFF\u0001"), "FFFF0001"}};
    for (const auto &c : cases) {
        EXPECT_EQ(HexForm::encode(c.text), c.hex);
        EXPECT_EQ(HexForm::decode(c.hex), c.text);
        EXPECT_EQ(HexForm::decode(c.hex.toLower()), c.text);
    }
    for (const QString bad : {"XYZW", "00G1", "0041 ", "+041", "-041"})
        EXPECT_FALSE(HexForm::decode(bad).has_value()) << bad.toStdString();
}

TEST_F(RegistryTest, WritesStoreTheFormsAndAreReadFresh)
{
    const QString connection = QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD=\u20AC");
    ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("ConParam"), connection));
    EXPECT_EQ(raw(ServerKey, "ConParam"), HexForm::encode(connection));
    EXPECT_EQ(util.DBString(), connection);

    // The documented trap: DBType written with the default InHex stays hex.
    ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("DBType"), QStringLiteral("SQL")));
    EXPECT_EQ(raw(ServerKey, "DBType"), QStringLiteral("00530051004C"));
    EXPECT_EQ(util.DBType(), QStringLiteral("00530051004C"));
    ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("DBType"), QStringLiteral("SQL"), false));
    EXPECT_EQ(util.DBType(), QStringLiteral("SQL"));

    ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), QStringLiteral("ORACLE")));
    EXPECT_EQ(raw(ErpKey, "DBType"), QStringLiteral("ORACLE"));
    ASSERT_TRUE(util.WriteRegistry_QOVAClient(QStringLiteral("ConParam"), QStringLiteral("xyz")));
    EXPECT_EQ(raw(ClientKey, "ConParam"), QStringLiteral("xyz"));
    EXPECT_EQ(util.DBString_QOVACLient(), QString()); // the client key is read in hex form
    ASSERT_TRUE(util.WriteRegistry_QOVAClient(QStringLiteral("ConParam"), QStringLiteral("xyz"), true));
    EXPECT_EQ(util.DBString_QOVACLient(), QStringLiteral("xyz"));

    // Nothing is cached: a change by another writer is seen at once.
    store(ServerKey, "DBType", RegistryValue::fromString("ORACLE"));
    EXPECT_EQ(util.DBType(), QStringLiteral("ORACLE"));

    const QFileDevice::Permissions mode = QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
           | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
           | QFileDevice::WriteOther | QFileDevice::ExeOther);
    EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(RegistryTest, FailedWritesReturnFalse)
{
    // A regular file where the folder should be: no write succeeds, even as root.
    const QString blocker = QDir(tmp.path()).filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("QOVA_REGISTRY", (blocker + QStringLiteral("/registry.reg")).toUtf8());
    EXPECT_FALSE(util.WriteRegistry_QOVA(QStringLiteral("ConParam"), QStringLiteral("x")));
    EXPECT_FALSE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), QStringLiteral("MYSQL")));
    EXPECT_FALSE(util.WriteRegistry_QOVAClient(QStringLiteral("DBType"), QStringLiteral("SQL")));
    EXPECT_EQ(util.DBType(), QStringLiteral("ORACLE")); // readers still never fail
}

TEST_F(RegistryTest, ErpConnectionString)
{
    struct Case {
        const char *label;
        QString plain;  // user;password;data source before substitution
        QString dbType;
        QString native;
        QString built;
    };
    const QString oracle = QStringLiteral(
        "Provider=ORAOLEDB.ORACLE.1;User ID=scott;Password=tiger;Data Source=ORCL;Persist Security Info=False");
    const Case cases[] = {
        {"Oracle form", "scott;tiger;ORCL", "", "scott;tiger;ORCL", oracle},
        {"Oracle is the default for any other word", "scott;tiger;ORCL", "SQL", "scott;tiger;ORCL", oracle},
        {"fourth piece dropped", "scott;tiger;ORCL;extra", "ORACLE", "scott;tiger;ORCL;extra", oracle},
        {"two pieces", "scott;tiger", "ORACLE", "scott;tiger", ""},
        {"MYSQL form", "qova;s3cret!;127.0.0.1:3307/qova", "mysql", "qova;s3cret!;127.0.0.1:3307/qova",
         "Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=qova;UID=qova;PWD=s3cret!;PORT=3307;OPTION=3"},
        {"MYSQL without port", "u;p;dbhost/erp", "MYSQL", "u;p;dbhost/erp",
         "Driver={MySQL ODBC 3.51 Driver};SERVER=dbhost;DATABASE=erp;UID=u;PWD=p;PORT=3306;OPTION=3"},
        {"MYSQL with a data source of another form", "u;p;ORCL", "MYSQL", "u;p;ORCL", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(path);
        ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"), util.Encode(c.plain)));
        if (!c.dbType.isEmpty()) {
            ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), c.dbType));
        }
        EXPECT_EQ(util.DBString_ORVANTE(true), c.native);
        EXPECT_EQ(util.DBString_ORVANTE(), c.built);
    }
    EXPECT_EQ(clsUtility::BuildOracleConnectionString(util.Encode("scott;tiger;ORCL")), oracle);
    EXPECT_EQ(clsUtility::BuildOracleConnectionString(QString()), QString());
}

TEST_F(RegistryTest, MySqlDataSourceForms)
{
    const struct {
        QString dataSource;
        QString serverDatabasePort; // empty: refused
    } cases[] = {
        {"127.0.0.1:3307/qova", "SERVER=127.0.0.1;DATABASE=qova;UID=u;PWD=p;PORT=3307"},
        {"db.example.com/erp", "SERVER=db.example.com;DATABASE=erp;UID=u;PWD=p;PORT=3306"},
        {"host:/db", ""}, {"host:70000/db", ""}, {"/db", ""}, {"host/", ""}, {"host", ""},
        {"host:1/db/x", ""}, {"", ""}, {"a b/db", ""},
    };
    for (const auto &c : cases) {
        const QString built = clsUtility::BuildMySqlConnectionString("u", "p", c.dataSource);
        const QString expected = c.serverDatabasePort.isEmpty()
            ? QString()
            : "Driver={MySQL ODBC 3.51 Driver};" + c.serverDatabasePort + ";OPTION=3";
        EXPECT_EQ(built, expected) << c.dataSource.toStdString();
    }
    // A brace in a password cannot end the value early.
    EXPECT_EQ(clsUtility::BuildMySqlConnectionString("u{1}", "p}w", "h/db"),
              "Driver={MySQL ODBC 3.51 Driver};SERVER=h;DATABASE=db;UID={u{1}}};PWD={p}}w};PORT=3306;OPTION=3");
}

} // namespace
