#include "platform/registry/RegistryFile.h"
#include "util/clsRegQOVA.h"
#include "util/clsUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class SettingsToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        path = QDir(tmp.path()).filePath(QStringLiteral("registry.reg"));
        qputenv("QOVA_REGISTRY", path.toUtf8());
    }
    void TearDown() override { qunsetenv("QOVA_REGISTRY"); }

    ToolRun run(const QStringList &args, const QByteArray &input)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QOVA_REGISTRY"), path);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QOVA_SETTINGS_EXE), args);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QTemporaryDir tmp;
    QString path;
    const clsUtility util;
};

TEST_F(SettingsToolTest, ErpWritesTheSubstitutedPartsAndPrintsNoSecret)
{
    const ToolRun r = run({"erp", "qova", "127.0.0.1:3307/qova", "MYSQL"}, "Pa$$w0rd!~\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Pa$$w0rd")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("Pa$$w0rd")));
    EXPECT_EQ(util.DBString_ORVANTE(true), QStringLiteral("qova;Pa$$w0rd!~;127.0.0.1:3307/qova"));
    EXPECT_EQ(util.DBType_ORVANTE(), QStringLiteral("MYSQL"));
    EXPECT_EQ(util.DBString_ORVANTE(), QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;"
                                                      "DATABASE=qova;UID=qova;PWD=Pa$$w0rd!~;PORT=3307;OPTION=3"));
}

TEST_F(SettingsToolTest, ErpRefusesPartsThatCouldNotBeStoredAsGiven)
{
    const struct {
        QStringList args;
        QByteArray password;
    } cases[] = {
        {{"erp", "us er", "ORCL", "ORACLE"}, "secret1\n"},
        {{"erp", "user", "OR;CL", "ORACLE"}, "secret1\n"},
        {{"erp", "o'neil", "ORCL", "ORACLE"}, "secret1\n"},
        {{"erp", "user", "ORCL", "ORACLE"}, "sec ret1\n"},
        {{"erp", "user", "ORCL", "ORACLE"}, "sec;ret1\n"},
        {{"erp", "user", "ORCL", "ORACLE"}, "s\xC3\xA9" "cret1\n"},
        {{"erp", "user", "ORCL"}, "secret1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + " / " + c.password.toStdString());
        const ToolRun r = run(c.args, c.password);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count(u'\n'), 1);
        EXPECT_FALSE(r.err.contains(QStringLiteral("ret1")));
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST_F(SettingsToolTest, ServerWritesHexConParamAndPlainDBType)
{
    const QString connection =
        QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=qova;UID=qova;PWD=x y'z;PORT=3307;OPTION=3");
    const ToolRun r = run({"server", "MYSQL"}, connection.toUtf8() + "\r\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("x y'z")));
    EXPECT_FALSE(r.err.contains(QStringLiteral("x y'z")));
    EXPECT_EQ(util.DBString(), connection);
    EXPECT_EQ(util.DBType(), QStringLiteral("MYSQL"));

    EXPECT_EQ(run({"server", "MYSQL"}, "").exitCode, 1);
    EXPECT_EQ(run({"bogus"}, "").exitCode, 1);
    EXPECT_EQ(run({}, "").exitCode, 1);
}

TEST_F(SettingsToolTest, SystemPasswordWritesThePlainValueTheServerReads)
{
    const ToolRun r = run({"system-password"}, "Fir$t login~ 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(r.err.contains(QStringLiteral("login~")));
    const std::optional<RegistryValue> value =
        RegistryFile(path).value(clsRegQOVA().keyPath(), QStringLiteral("InitialSystemPassword"));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, RegistryValue::String);
    EXPECT_EQ(value->text, QStringLiteral("Fir$t login~ 1"));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // No password, or an argument too many, leaves the value as it was.
    for (const QStringList &args : {QStringList{"system-password"}, QStringList{"system-password", "x"}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        EXPECT_EQ(run(args, "\n").exitCode, 1);
        EXPECT_EQ(RegistryFile(path).value(clsRegQOVA().keyPath(), QStringLiteral("InitialSystemPassword"))->text,
                  QStringLiteral("Fir$t login~ 1"));
    }
}

TEST_F(SettingsToolTest, UnwritableRegistryFileFailsWithOneLineAndNoSecret)
{
    // A regular file where the registry's folder should be: no write succeeds, even as root.
    const QString blocker = QDir(tmp.path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    path = blocker + QStringLiteral("/registry.reg");

    const struct {
        QStringList args;
        QByteArray secret;
    } cases[] = {
        {{"erp", "qova", "127.0.0.1:3307/qova", "MYSQL"}, "Pa$$w0rd!~"},
        {{"server", "MYSQL"}, "Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD=Pa$$w0rd!~"},
        {{"system-password"}, "Pa$$w0rd!~"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        const ToolRun r = run(c.args, c.secret + "\n");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Pa$$w0rd")));
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST_F(SettingsToolTest, EncodePrintsTheSubstitution)
{
    const QString text = QStringLiteral("gateway;Secret#1;ERP");
    const ToolRun r = run({"encode"}, text.toUtf8() + "\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, util.Encode(text) + u'\n');
    EXPECT_EQ(util.Decode(r.out.trimmed()), text);
}

} // namespace
