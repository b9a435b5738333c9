#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "platform/db/tests/DbTestDatabase.h"
#include "testing/MissingPart.h"
#include "testing/db/OwnDbServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReconnectingConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        db = std::make_unique<DbTestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(other.open(db->connectionString())) << other.lastError().toStdString();
        ASSERT_TRUE(other.execute(QStringLiteral("CREATE TABLE RC_ROWS (ID INT PRIMARY KEY, TXT VARCHAR(20))")));
        ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO RC_ROWS VALUES (1, 'one')")));
    }

    qint64 sessionId(DbConnection &connection)
    {
        auto rows = connection.query(QStringLiteral("SELECT CONNECTION_ID()"));
        if (!rows || rows->isEmpty())
            return -1;
        rows->moveFirst();
        return rows->value(0).toLongLong();
    }

    bool sessionPresent(qint64 id)
    {
        auto rows = other.query(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"), {id});
        if (!rows || rows->isEmpty())
            return true;
        rows->moveFirst();
        return rows->value(0).toInt() > 0;
    }

    // Waits, bounded, until the server no longer lists the session.
    bool waitSessionGone(qint64 id, int boundMs = 30000)
    {
        QDeadlineTimer deadline(boundMs);
        while (sessionPresent(id)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    int count(const QString &where = QStringLiteral("1=1"))
    {
        auto rows = other.query(QStringLiteral("SELECT COUNT(*) FROM RC_ROWS WHERE ") + where);
        if (!rows || rows->isEmpty())
            return -1;
        rows->moveFirst();
        return rows->value(0).toInt();
    }

    std::unique_ptr<DbTestDatabase> db;
    DbConnection other; // the test's own view of the data
    QStringList lines;
    ReconnectingConnection::LogLine logger = [this](const QString &line) { lines << line; };
};

TEST_F(ReconnectingConnectionTest, KilledSessionIsLostOnceAndBackWithItsCommandsPrepared)
{
    ReconnectingConnection kept(logger);
    ASSERT_TRUE(kept.open(db->connectionString())) << kept.lastError().toStdString();
    DbCommand select(kept.connection(), QStringLiteral("SELECT TXT FROM RC_ROWS WHERE ID = ?"));
    DbCommand insert(kept.connection(), QStringLiteral("INSERT INTO RC_ROWS VALUES (?, ?)"));
    // An output parameter (a PL/SQL RETURNING INTO) is part of its command.
    DbCommand returning(kept.connection(), QStringLiteral("SELECT ?"));
    returning.setOutput(0);
    ASSERT_TRUE(select.isPrepared() && insert.isPrepared() && returning.isPrepared());
    ASSERT_TRUE(kept.ensureOpen());

    // A statement that fails on a live connection is no loss.
    DbCommand bad(kept.connection());
    EXPECT_FALSE(bad.prepare(QStringLiteral("SELECT NOPE FROM RC_ROWS")));
    EXPECT_FALSE(kept.checkLost(bad.lastError()));
    EXPECT_FALSE(insert.execute({1, QStringLiteral("again")})); // duplicate key
    EXPECT_FALSE(kept.checkLost(insert.lastError()));
    EXPECT_TRUE(kept.isOpen());
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();

    // The session goes in the middle of a transaction.
    ASSERT_TRUE(kept.connection().beginTransaction());
    ASSERT_TRUE(insert.execute({2, QStringLiteral("in flight")}));
    const qint64 id = sessionId(kept.connection());
    ASSERT_GT(id, 0);
    ASSERT_TRUE(other.execute(QStringLiteral("KILL ?"), {id})) << other.lastError().toStdString();
    ASSERT_TRUE(waitSessionGone(id));
    EXPECT_FALSE(kept.connection().commit());
    EXPECT_TRUE(kept.checkLost(kept.connection().lastError()));
    EXPECT_TRUE(kept.isLost());
    EXPECT_FALSE(kept.isOpen());
    EXPECT_TRUE(kept.checkLost(QStringLiteral("a later failure of the same pass"))); // no second line
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(ReconnectingConnection::lostLine(QString()))) << lines[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("ID = 2")), 0) << "the transaction in flight is not taken as done";

    // The next pass opens it again and the commands work as before.
    ASSERT_TRUE(kept.ensureOpen()) << kept.lastError().toStdString();
    EXPECT_FALSE(kept.isLost());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], ReconnectingConnection::backLine());
    EXPECT_TRUE(select.isPrepared());
    EXPECT_TRUE(insert.isPrepared());
    EXPECT_TRUE(returning.isPrepared());
    EXPECT_TRUE(returning.isOutput(0)) << "prepared again with its output parameter";
    ASSERT_TRUE(insert.execute({2, QStringLiteral("two")})) << insert.lastError().toStdString();
    auto rows = select.executeQuery({2});
    ASSERT_TRUE(rows && !rows->isEmpty()) << select.lastError().toStdString();
    rows->moveFirst();
    EXPECT_EQ(rows->text(QStringLiteral("TXT")), QStringLiteral("two"));
    EXPECT_NE(sessionId(kept.connection()), id);

    // A command that was never prepared stays so; an ensureOpen on a live connection logs nothing.
    EXPECT_FALSE(bad.isPrepared());
    EXPECT_TRUE(kept.ensureOpen());
    EXPECT_EQ(lines.size(), 2);
}

// Idle drop: the server ends a session quiet for its wait_timeout.
TEST_F(ReconnectingConnectionTest, SessionDroppedWhileIdleComesBack)
{
    struct Case {
        const char *name;
        int probeIdleSeconds; // ensureOpen's check; -1 none
    };
    const Case cases[] = {{"noticed by the failing statement", -1}, {"noticed by the idle check", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        ReconnectingConnection kept(logger);
        ASSERT_TRUE(kept.open(db->connectionString())) << kept.lastError().toStdString();
        DbCommand select(kept.connection(), QStringLiteral("SELECT TXT FROM RC_ROWS WHERE ID = ?"));
        ASSERT_TRUE(kept.connection().execute(QStringLiteral("SET SESSION wait_timeout = 1")));
        const qint64 id = sessionId(kept.connection());
        ASSERT_TRUE(waitSessionGone(id)) << "the server kept the idle session";

        if (c.probeIdleSeconds < 0) {
            ASSERT_TRUE(kept.ensureOpen(c.probeIdleSeconds)); // no check: it does not know yet
            EXPECT_FALSE(select.executeQuery({1}).has_value());
            EXPECT_TRUE(kept.checkLost(select.lastError()));
            ASSERT_EQ(lines.size(), 1);
            ASSERT_TRUE(kept.ensureOpen(c.probeIdleSeconds));
        } else {
            ASSERT_TRUE(kept.ensureOpen(c.probeIdleSeconds)) << kept.lastError().toStdString();
        }
        ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(ReconnectingConnection::lostLine(QString())));
        EXPECT_EQ(lines[1], ReconnectingConnection::backLine());
        auto rows = select.executeQuery({1});
        ASSERT_TRUE(rows && !rows->isEmpty()) << select.lastError().toStdString();
        rows->moveFirst();
        EXPECT_EQ(rows->text(QStringLiteral("TXT")), QStringLiteral("one"));
    }
}

TEST_F(ReconnectingConnectionTest, ClosedForGoodIsNeverOpenedAgain)
{
    ReconnectingConnection kept(logger);
    EXPECT_FALSE(kept.ensureOpen()) << "never opened";
    EXPECT_FALSE(kept.open(db->with(QStringLiteral("PWD"), QStringLiteral("wrong"))));
    EXPECT_FALSE(kept.lastError().isEmpty());
    EXPECT_FALSE(kept.lastError().contains(QStringLiteral("wrong")));
    EXPECT_FALSE(kept.ensureOpen()) << "a failed first open is the caller's";
    ASSERT_TRUE(kept.open(db->connectionString()));
    kept.close();
    EXPECT_FALSE(kept.ensureOpen());
    EXPECT_FALSE(kept.checkLost(QStringLiteral("closed")));
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();
}

// The server itself stops and starts again under the connection.
TEST(ReconnectingConnectionRestart, ServerDownCostsOneLinePerTryAndBackOnce)
{
    OwnDbServer server([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    if (!server.start())
        QOVA_MISSING_PART("no MariaDB server of the test's own: " << server.errorString().toStdString());
    QStringList lines;
    ReconnectingConnection kept([&](const QString &line) { lines << line; });
    kept.connection().setConnectTimeout(2);
    ASSERT_TRUE(kept.open(server.connectionString())) << kept.lastError().toStdString();
    DbCommand users(kept.connection(), QStringLiteral("SELECT COUNT(*) FROM SMS_USERS WHERE NAME = ?"));
    ASSERT_TRUE(users.isPrepared()) << users.lastError().toStdString();
    const auto before = users.executeScalar({QStringLiteral("SYSTEM")});
    ASSERT_TRUE(before.has_value()) << users.lastError().toStdString();

    ASSERT_TRUE(server.stop()) << server.errorString().toStdString();
    ASSERT_TRUE(kept.ensureOpen()) << "it cannot know before a call";
    EXPECT_FALSE(users.executeScalar({QStringLiteral("SYSTEM")}).has_value());
    EXPECT_TRUE(kept.checkLost(users.lastError()));
    ASSERT_EQ(lines.size(), 1);
    const int tries = 3;
    for (int i = 0; i < tries; ++i)
        EXPECT_FALSE(kept.ensureOpen());
    ASSERT_EQ(lines.size(), 1 + tries) << "one line per try, not a storm";
    for (int i = 1; i <= tries; ++i)
        EXPECT_TRUE(lines[i].startsWith(ReconnectingConnection::reopenFailedLine(QString()))) << lines[i].toStdString();
    EXPECT_FALSE(kept.lastError().isEmpty());

    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    ASSERT_TRUE(kept.ensureOpen()) << kept.lastError().toStdString();
    ASSERT_EQ(lines.size(), 2 + tries);
    EXPECT_EQ(lines.last(), ReconnectingConnection::backLine());
    const auto value = users.executeScalar({QStringLiteral("SYSTEM")});
    ASSERT_TRUE(value.has_value()) << users.lastError().toStdString();
    EXPECT_EQ(value->toInt(), before->toInt());
}

} // namespace
