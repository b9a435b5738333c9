#include "RuntimeFixture.h"

#include "platform/registry/RegistryFile.h"
#include "server/runtime/StartupSequence.h"
#include "server/runtime/UserPassword.h"
#include "server/runtime/tests/InstallationKeys.h"
#include "testing/db/TestDatabase.h"
#include "util/HexForm.h"
#include "util/clsRegQOVA.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>

#include <optional>

namespace {

// GATEWAY.INSTALLATION is shared by every database of the server: tests
// that rewrite it take a server-wide lock and put the row back afterwards.
class InstallationRow
{
public:
    InstallationRow(TestDatabase &db, const QString &user, const QString &storedPassword) : m_db(db)
    {
        m_db.scalar(QStringLiteral("SELECT GET_LOCK('qova_gateway_installation', 60)"));
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT DB_USERNAME, DB_PASSWORD FROM GATEWAY.INSTALLATION"));
        if (q.next()) {
            m_user = q.value(0);
            m_password = q.value(1);
        }
        m_db.exec(QStringLiteral("UPDATE GATEWAY.INSTALLATION SET DB_USERNAME = ?, DB_PASSWORD = ?"),
                  {user, storedPassword});
    }
    ~InstallationRow()
    {
        m_db.exec(QStringLiteral("UPDATE GATEWAY.INSTALLATION SET DB_USERNAME = ?, DB_PASSWORD = ?"),
                  {m_user, m_password});
        m_db.scalar(QStringLiteral("SELECT RELEASE_LOCK('qova_gateway_installation')"));
    }

private:
    TestDatabase &m_db;
    QVariant m_user;
    QVariant m_password;
};

} // namespace

class StartupTest : public RuntimeFixture
{
protected:
    bool runMain()
    {
        StartupSequence::Hooks hooks;
        hooks.anotherInstanceRunning = [] { return false; };
        hooks.showSplash = [this] { ++m_splashes; };
        return StartupSequence::Main(hooks);
    }

    // Every table of the test's database with its full definition.
    static QMap<QString, QString> definitions(const TestDatabase &db)
    {
        QMap<QString, QString> out;
        QSqlQuery tables = db.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"),
                                   {db.name()});
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QSqlQuery create = db.exec(QStringLiteral("SHOW CREATE TABLE `%1`").arg(table));
            if (create.next())
                out.insert(table, create.value(1).toString().remove(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+"))));
        }
        return out;
    }

    int m_splashes = 0;
};

TEST_F(StartupTest, FirstRunBuildsTheServerKeyThenASecondStartRewritesNothing)
{
    QOVA_TEST_DATABASE(db);
    InstallationRow row(db, db.user(), clsUtility().Encode(db.password()));
    InstallationKeys::writeErpKey(db);

    ASSERT_TRUE(runMain());
    EXPECT_EQ(m_splashes, 1);
    EXPECT_EQ(m_sink->callCount(), 0) << m_sink->texts().join(u'\n').toStdString();

    const QString expected = clsUtility::BuildMySqlConnectionString(
        db.user(), db.password(), db.host() + u':' + QString::number(db.port()) + u'/' + db.name());
    const RegistryFile reg(registryPath());
    const auto conParam = reg.value(clsRegQOVA().keyPath(), QStringLiteral("ConParam"));
    ASSERT_TRUE(conParam.has_value());
    EXPECT_EQ(conParam->text, HexForm::encode(expected));
    EXPECT_EQ(reg.value(clsRegQOVA().keyPath(), QStringLiteral("DBType"))->text, QStringLiteral("MYSQL"));
    EXPECT_EQ(RuntimeState::instance().ServerDBString, expected);
    EXPECT_TRUE(RuntimeState::instance().FirstRun);

    QSqlQuery users = db.exec(QStringLiteral("SELECT ID, PASSWORD, FULLNAME, CREDIT_LIMIT, ADMIN, DISABLED FROM SMS_USERS"));
    ASSERT_TRUE(users.next());
    EXPECT_EQ(RuntimeState::instance().SysUserID, users.value(0).toInt());
    EXPECT_TRUE(UserPassword::isHash(users.value(1).toString()));
    EXPECT_TRUE(UserPassword::verify(QStringLiteral("QUORBA"), users.value(1).toString()));
    EXPECT_EQ(users.value(2).toString(), QStringLiteral("SYSTEM USER"));
    EXPECT_EQ(users.value(3).toInt(), -1);
    EXPECT_EQ(users.value(4).toInt(), 1);
    EXPECT_EQ(users.value(5).toInt(), 0);
    EXPECT_FALSE(users.next());
    QSqlQuery settings = db.exec(QStringLiteral("SELECT AUTOSHUTDOWN, RECEIVE_INTERVAL, VERSION FROM SMS_SERVERSETTINGS"));
    ASSERT_TRUE(settings.next());
    EXPECT_EQ(settings.value(0).toString(), QString());
    EXPECT_FALSE(settings.value(0).isNull());
    EXPECT_EQ(settings.value(1).toInt(), 5);
    EXPECT_EQ(settings.value(2).toString(), QString());
    EXPECT_FALSE(settings.next());

    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral(" "));
    EXPECT_TRUE(inOrder({QStringLiteral(" "), QStringLiteral(" ORVANTE Notification server is starting up..."),
                         QStringLiteral(" Reading ORVANTE registry settings..."),
                         QStringLiteral(" ORVANTE registry settings reading complete"),
                         QStringLiteral(" Reading Notification Server registry settings..."),
                         QStringLiteral(" Notification Server registry settings complete"),
                         QStringLiteral(" First run of Notification Server detected..."),
                         QStringLiteral(" Attempting to copy ORVANTE registry settings..."),
                         QStringLiteral(" Checking ORVANTE database connection..."),
                         QStringLiteral(" Getting ORVANTE user schema..."),
                         QStringLiteral(" Detected ORVANTE user schema: ") + db.user(),
                         QStringLiteral(" ORVANTE database connection checking complete."),
                         QStringLiteral(" Writing Notification Server registry settings..."),
                         QStringLiteral(" Notification Server registry writing complete"),
                         QStringLiteral(" ORVANTE registry settings copied"), QStringLiteral(" Creating SYSTEM user..."),
                         QStringLiteral(" SYSTEM user created."),
                         QStringLiteral(" Component QOVAAddressBook.clsMain is not available."),
                         QStringLiteral(" Component QOVAMsgTemplates.Manager is not available.")}));
    EXPECT_FALSE(logText().contains(db.password())) << "a password was logged";
    EXPECT_TRUE(logText().contains(QStringLiteral("PWD=***")));

    // The second start finds everything in place.
    const QString logBefore = logText();
    const qint32 sysUser = RuntimeState::instance().SysUserID;
    RuntimeState::reset();
    ASSERT_TRUE(runMain());
    EXPECT_FALSE(RuntimeState::instance().FirstRun);
    EXPECT_EQ(RuntimeState::instance().SysUserID, sysUser);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERS")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_SERVERSETTINGS")).toInt(), 1);
    const QString second = logText().mid(logBefore.size());
    EXPECT_FALSE(second.contains(QStringLiteral("First run"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("Creating SYSTEM user")));
}

TEST_F(StartupTest, ExistingRowsStayAsTheyAre)
{
    QOVA_TEST_DATABASE(db);
    InstallationKeys::writeErpKey(db);
    ASSERT_NO_FATAL_FAILURE(InstallationKeys::writeServerKey(db));
    // A soft-deleted SYSTEM row counts; the settings row keeps its values.
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, PASSWORD, ADMIN, DELETED) VALUES (40000, 'SYSTEM', 'x', 0, 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (AUTOSHUTDOWN, RECEIVE_INTERVAL, VERSION) VALUES ('DL,,10:00', 9, 'old')"));
    ASSERT_TRUE(runMain());
    EXPECT_EQ(RuntimeState::instance().SysUserID, 40000);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PASSWORD FROM SMS_USERS")).toString(), QStringLiteral("x"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CONCAT(AUTOSHUTDOWN, '|', RECEIVE_INTERVAL, '|', VERSION) FROM SMS_SERVERSETTINGS"))
                  .toString(),
              QStringLiteral("DL,,10:00|9|old"));
}

TEST_F(StartupTest, SystemUserTakesTheRegistryPasswordElseTheBuiltInDefault)
{
    const struct {
        const char *name;
        std::optional<QString> registryValue;
        QString password;
    } cases[] = {
        {"registry value", QStringLiteral("Fir$t login~ 1"), QStringLiteral("Fir$t login~ 1")},
        {"empty value", QString(), QStringLiteral("QUORBA")},
        {"no value", std::nullopt, QStringLiteral("QUORBA")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QOVA_TEST_DATABASE(db);
        InstallationKeys::writeErpKey(db);
        ASSERT_NO_FATAL_FAILURE(InstallationKeys::writeServerKey(db));
        const clsUtility util;
        RegistryFile(registryPath()).removeValue(clsRegQOVA().keyPath(), QStringLiteral("InitialSystemPassword"));
        if (c.registryValue) {
            ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("InitialSystemPassword"), *c.registryValue, false));
        }
        RuntimeState::reset();
        ASSERT_TRUE(runMain());
        const QString stored = db.scalar(QStringLiteral("SELECT PASSWORD FROM SMS_USERS WHERE NAME = 'SYSTEM'")).toString();
        EXPECT_TRUE(UserPassword::verify(c.password, stored));
        EXPECT_FALSE(UserPassword::verify(c.password + u'x', stored));
        EXPECT_FALSE(logText().contains(c.password)) << "the password was logged";
    }
}

TEST_F(StartupTest, ErpKeyMissing)
{
    EXPECT_FALSE(runMain());
    EXPECT_EQ(m_splashes, 0);
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text,
              QStringLiteral("The ORVANTE database is not yet configured. Please configure the ORVANTE database first."));
    EXPECT_EQ(m_sink->lastCall().style, 48);
    EXPECT_TRUE(inOrder({QStringLiteral(" Reading ORVANTE registry settings..."),
                         QStringLiteral(" The ORVANTE database is not yet configured.")}));
}

TEST_F(StartupTest, UnreachableServerDatabaseKeepsTheSettings)
{
    QOVA_TEST_DATABASE(db);
    InstallationKeys::writeErpKey(db);
    const clsUtility util;
    const QString unreachable =
        clsUtility::BuildMySqlConnectionString(db.user(), db.password(), QStringLiteral("127.0.0.1:1/") + db.name());
    ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("ConParam"), unreachable, true));
    ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("DBType"), QStringLiteral("MYSQL"), false));

    EXPECT_FALSE(runMain());
    ASSERT_EQ(m_sink->callCount(), 1);
    const QString shown = m_sink->lastCall().text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral(
        "Could not connect to the Notification Server database. Please verify database settings from ORVANTE and run "
        "Notification Server again.\r\n\r\nCurrent database information")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Port : 1")));
    EXPECT_FALSE(shown.contains(db.password()));
    EXPECT_TRUE(inOrder({QStringLiteral(" Could not connect to Notification Server database")}));
    EXPECT_FALSE(logText().contains(QStringLiteral("Erasing")));
    EXPECT_EQ(util.DBType(), QStringLiteral("MYSQL"));
    EXPECT_EQ(util.DBString(), unreachable);
}

TEST_F(StartupTest, UnwritableRegistryFileFailsTheFirstRun)
{
    QOVA_TEST_DATABASE(db);
    InstallationRow row(db, db.user(), clsUtility().Encode(db.password()));
    InstallationKeys::writeErpKey(db);
    // The writer's lock file cannot be opened: every write fails, reads work.
    QFile::remove(registryPath() + QStringLiteral(".lock"));
    ASSERT_TRUE(QDir().mkpath(registryPath() + QStringLiteral(".lock")));

    EXPECT_FALSE(runMain());
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Could not write the Notification Server registry settings to ")
                                           + registryPath() + u'.');
    EXPECT_EQ(m_sink->lastCall().style, 48);
    EXPECT_TRUE(inOrder({QStringLiteral(" Writing Notification Server registry settings..."),
                         QStringLiteral(" Could not write Notification Server registry settings"),
                         QStringLiteral(" Could not copy ORVANTE registry settings")}));
    EXPECT_FALSE(logText().contains(QStringLiteral("registry writing complete")));
}

TEST_F(StartupTest, SecondInstanceShowsTheMessageAndLogsNothing)
{
    StartupSequence::Hooks hooks;
    hooks.anotherInstanceRunning = [] { return true; };
    EXPECT_FALSE(StartupSequence::Main(hooks));
    ASSERT_EQ(m_sink->callCount(), 1);
    EXPECT_EQ(m_sink->lastCall().style, 64);
    EXPECT_TRUE(m_sink->lastCall().text.startsWith(QStringLiteral("An instance of ORVANTE Notification Server is already running.")));
    EXPECT_TRUE(logLines().isEmpty());
}

// A server database installed before the system's own tables: the start-up
// creates what is missing, as the schema script has it, logs one line, and
// changes nothing else; a database that has them gets no line.
TEST_F(StartupTest, TheSystemsOwnTablesMissingAreCreatedAndNothingElseIsTouched)
{
    const struct {
        const char *name;
        const char *remove; // what an earlier installation lacks
        const char *line;
    } cases[] = {
        {"the staging table", "DROP TABLE SMS_MESSAGE_PARTS_IN",
         " Created in the server database: table SMS_MESSAGE_PARTS_IN"},
        {"its two indexes",
         "ALTER TABLE SMS_MESSAGE_PARTS_IN DROP INDEX UX_SMS_MESSAGE_PARTS_IN_PART, DROP INDEX IX_SMS_MESSAGE_PARTS_IN_AGE",
         " Created in the server database: index UX_SMS_MESSAGE_PARTS_IN_PART, index IX_SMS_MESSAGE_PARTS_IN_AGE"},
        {"nothing", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QOVA_TEST_DATABASE(db);
        InstallationKeys::writeErpKey(db);
        ASSERT_NO_FATAL_FAILURE(InstallationKeys::writeServerKey(db));
        const QMap<QString, QString> scripted = definitions(db);
        ASSERT_TRUE(scripted.contains(QStringLiteral("SMS_MESSAGE_PARTS_IN")));
        if (c.remove)
            db.exec(QString::fromLatin1(c.remove));
        QFile::remove(m_home.path() + QStringLiteral("/QOVA[01].log"));

        ASSERT_TRUE(runMain());
        ASSERT_TRUE(runMain()); // a second start finds everything there
        const QStringList created = logLines().filter(QStringLiteral(" Created in the server database:"));
        if (c.line) {
            EXPECT_EQ(created, QStringList{QString::fromLatin1(c.line)}) << logText().toStdString();
            // Once the database answers, before anything else uses it.
            EXPECT_TRUE(inOrder({QStringLiteral(" Notification Server registry settings complete"),
                                 QString::fromLatin1(c.line), QStringLiteral(" SYSTEM user created."),
                                 QStringLiteral(" Component QOVAAddressBook.clsMain is not available.")}));
        } else {
            EXPECT_TRUE(created.isEmpty()) << logText().toStdString();
        }
        EXPECT_FALSE(logText().contains(QStringLiteral("Error occured while creating the server's own tables.")));
        // Every table as the scripts create it, the staging table included.
        EXPECT_EQ(definitions(db), scripted);
    }
}
