#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbInsertCommand.h"
#include "platform/db/tests/DbTestDatabase.h"

#include <QSqlDatabase>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <mutex>

namespace {

class DbConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        db = std::make_unique<DbTestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
    }

    QString password() const { return ConnectionString(db->connectionString()).value(QStringLiteral("PWD")); }

    std::unique_ptr<DbTestDatabase> db;
};

// Records Qt warnings while it lives.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(DbConnectionTest, OpensAndClosesItsOwnNamedConnection)
{
    QString name;
    {
        DbConnection conn;
        ASSERT_TRUE(conn.open(db->connectionString())) << conn.lastError().toStdString();
        EXPECT_TRUE(conn.isOpen());
        EXPECT_EQ(conn.dialect(), DBType::Dialect::MySql);
        EXPECT_EQ(conn.ownerThread(), QThread::currentThread());
        name = conn.connectionName();
        EXPECT_TRUE(QSqlDatabase::connectionNames().contains(name));
        const auto rows = conn.query(QStringLiteral("SELECT DATABASE() AS Name, @@character_set_connection AS CS"));
        ASSERT_TRUE(rows) << conn.lastError().toStdString();
        EXPECT_EQ(rows->text(QStringLiteral("name")), db->name());
        EXPECT_EQ(rows->text(QStringLiteral("cs")), QStringLiteral("utf8mb4"));
        EXPECT_FALSE(conn.maskedConnectionString().contains(password()));

        conn.close();
        EXPECT_FALSE(conn.isOpen());
        EXPECT_FALSE(QSqlDatabase::connectionNames().contains(name));
        ASSERT_TRUE(conn.open(db->connectionString()));
        EXPECT_NE(conn.connectionName(), name);
        name = conn.connectionName();
    }
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(name)); // the destructor removed it
}

TEST_F(DbConnectionTest, WrongPasswordFailsWithAMaskedError)
{
    const QString wrong = QStringLiteral("Wr0ng;Secret-77");
    const struct {
        const char *label;
        QString text;
        QString user;
        QString password;
    } cases[] = {
        {"in the string", db->with(QStringLiteral("PWD"), wrong), {}, {}},
        {"as the argument", db->connectionString(), {}, wrong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        DbConnection conn;
        EXPECT_FALSE(conn.open(c.text, c.user, c.password));
        EXPECT_FALSE(conn.isOpen());
        EXPECT_TRUE(conn.lastError().contains(QLatin1String("Access denied"))) << conn.lastError().toStdString();
        EXPECT_FALSE(conn.lastError().contains(wrong)) << conn.lastError().toStdString();
        EXPECT_FALSE(conn.lastError().contains(password())) << conn.lastError().toStdString();
        EXPECT_TRUE(conn.connectionName().isEmpty());
    }
}

TEST_F(DbConnectionTest, ArgumentsOverrideTheStringsCredentials)
{
    ConnectionString cs(db->connectionString());
    const QString user = cs.value(QStringLiteral("UID"));
    cs.setValue(QStringLiteral("UID"), QStringLiteral("nobody"));
    cs.setValue(QStringLiteral("PWD"), QStringLiteral("nothing"));
    DbConnection conn;
    ASSERT_TRUE(conn.open(cs.toString(), user, password())) << conn.lastError().toStdString();
    const auto rows = conn.query(QStringLiteral("SELECT CURRENT_USER() AS U"));
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->text(QStringLiteral("U")).startsWith(user + QLatin1Char('@')));
}

TEST_F(DbConnectionTest, UnreachableServerFailsWithinTheTimeout)
{
    // a closed loopback port refuses at once
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // a server that takes the connection but never greets: only the time-out ends the wait
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    for (const quint16 port : {closedPort, silent.serverPort()}) {
        SCOPED_TRACE(port);
        DbConnection conn;
        conn.setConnectTimeout(1);
        EXPECT_FALSE(conn.open(db->with(QStringLiteral("PORT"), QString::number(port))));
        EXPECT_FALSE(conn.lastError().isEmpty());
        EXPECT_FALSE(conn.lastError().contains(password()));
    }
}

TEST_F(DbConnectionTest, UnsupportedStringsFailWithAClearError)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"Provider=VFPOLEDB.1;Data Source=C:\\kvs\\data.dbc;Password=pw",
         "The Visual FoxPro provider \"VFPOLEDB.1\" is not supported on this platform"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=x", "The database provider \"Microsoft.ACE.OLEDB.12.0\" is not supported"},
        {"", "The connection string is empty"},
    };
    for (const auto &c : cases) {
        DbConnection conn;
        EXPECT_FALSE(conn.open(QString::fromLatin1(c.text)));
        EXPECT_EQ(conn.lastError(), QString::fromLatin1(c.error));
    }
}

TEST_F(DbConnectionTest, RolledBackTransactionLeavesNothing)
{
    DbConnection conn;
    ASSERT_TRUE(conn.open(db->connectionString()));
    ASSERT_TRUE(conn.execute(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, N INT) ENGINE=InnoDB")));
    auto count = [&] {
        const auto rows = conn.query(QStringLiteral("SELECT COUNT(*) AS C FROM T"));
        return rows ? rows->toInt(QStringLiteral("C"), -1) : -1;
    };
    DbCommand insert(conn, QStringLiteral("INSERT INTO T (N) VALUES (?)"));

    ASSERT_TRUE(conn.beginTransaction());
    EXPECT_FALSE(conn.beginTransaction()); // no nesting
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(insert.execute({i}));
    EXPECT_EQ(count(), 3);
    ASSERT_TRUE(conn.rollback());
    EXPECT_EQ(count(), 0);

    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.execute({7}));
    ASSERT_TRUE(conn.commit());
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(conn.commit()); // none running

    // closing inside a transaction rolls it back
    ASSERT_TRUE(conn.beginTransaction());
    ASSERT_TRUE(insert.execute({8}));
    conn.close();
    ASSERT_TRUE(conn.open(db->connectionString()));
    EXPECT_EQ(count(), 1);
}

TEST_F(DbConnectionTest, ConnectionsOnTwoThreadsAtOnceHaveTheirOwnNames)
{
    struct Result {
        bool opened = false;
        QString name;
        qint64 serverId = -1;
        QString error;
    };
    Result results[2];
    std::latch bothOpen(2);
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&, i] {
            DbConnection conn;
            Result &r = results[i];
            r.opened = conn.open(db->connectionString());
            r.error = conn.lastError();
            bothOpen.count_down();
            bothOpen.wait(); // both connections exist at this point
            if (!r.opened)
                return;
            r.name = conn.connectionName();
            const auto rows = conn.query(QStringLiteral("SELECT CONNECTION_ID() AS Id"));
            if (rows)
                r.serverId = rows->toLongLong(QStringLiteral("id"), -1);
        }));
        threads[i]->start();
    }
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(20000));
    for (const Result &r : results) {
        ASSERT_TRUE(r.opened) << r.error.toStdString();
        EXPECT_FALSE(r.name.isEmpty());
        EXPECT_GT(r.serverId, 0);
        EXPECT_FALSE(QSqlDatabase::connectionNames().contains(r.name));
    }
    EXPECT_NE(results[0].name, results[1].name);
    EXPECT_NE(results[0].serverId, results[1].serverId);
}

TEST_F(DbConnectionTest, ClosingEndsItsCommandsFirst)
{
    WarningRecorder warnings;
    auto conn = std::make_unique<DbConnection>();
    ASSERT_TRUE(conn->open(db->connectionString()));
    DbCommand select(*conn, QStringLiteral("SELECT ? AS V"));
    ASSERT_TRUE(select.isPrepared()) << select.lastError().toStdString();
    ASSERT_TRUE(select.executeScalar({1}));

    conn->close();
    EXPECT_FALSE(select.isPrepared());
    EXPECT_FALSE(select.executeScalar({1}));
    EXPECT_EQ(select.lastError(), QStringLiteral("The database connection is not open"));

    ASSERT_TRUE(conn->open(db->connectionString()));
    ASSERT_TRUE(select.prepare(select.sql()));
    const auto v = select.executeScalar({5});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toInt(), 5);

    ASSERT_TRUE(conn->execute(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, N INT)")));
    DbInsertCommand insert(*conn);
    ASSERT_TRUE(insert.prepare(QStringLiteral("T"), {"N"}));
    ASSERT_TRUE(insert.execute({1}));

    conn.reset(); // the commands outlive their connection
    EXPECT_EQ(select.connection(), nullptr);
    EXPECT_FALSE(insert.execute({2}));
    EXPECT_FALSE(select.executeScalar({1}));
    EXPECT_FALSE(select.prepare(QStringLiteral("SELECT 1")));
    for (const QString &line : warnings.lines())
        EXPECT_FALSE(line.contains(QLatin1String("still in use"))) << line.toStdString();
}

TEST_F(DbConnectionTest, UseFromAThreadThatDoesNotOwnItIsRefused)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "debug builds assert on this programming error";
#endif
    DbConnection conn;
    ASSERT_TRUE(conn.open(db->connectionString()));
    DbCommand mine(conn, QStringLiteral("SELECT 1"));
    bool executed = true;
    bool commandUsed = true;
    bool ownCommandUsed = true;
    QString commandError;
    {
        WarningRecorder warnings;
        std::unique_ptr<QThread> other(QThread::create([&] {
            executed = conn.execute(QStringLiteral("SELECT 1"));
            DbCommand command(conn, QStringLiteral("SELECT 1"));
            commandUsed = command.execute();
            commandError = command.lastError();
            ownCommandUsed = mine.execute();
        }));
        other->start();
        ASSERT_TRUE(other->wait(20000));
        EXPECT_FALSE(warnings.lines().isEmpty());
    }
    EXPECT_FALSE(executed);
    EXPECT_FALSE(commandUsed);
    EXPECT_FALSE(ownCommandUsed);
    EXPECT_FALSE(commandError.isEmpty());
    EXPECT_TRUE(mine.execute()) << mine.lastError().toStdString(); // the owner still can
}

} // namespace
