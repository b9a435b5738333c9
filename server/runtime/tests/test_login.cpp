#include "RuntimeFixture.h"

#include "server/runtime/LoginCheck.h"
#include "server/runtime/UserPassword.h"
#include "testing/db/TestDatabase.h"

#include <QSqlQuery>

// Stored hashes of few iterations keep the table fast; the login's own
// rehash uses the full count.
constexpr int Fast = 1000;

class LoginTest : public RuntimeFixture
{
};

TEST_F(LoginTest, Table)
{
    QOVA_TEST_DATABASE(db);
    RuntimeState &s = RuntimeState::instance();
    s.ServerDBString = db.connectionString();
    auto add = [&](int id, const char *name, const QString &stored, int admin, int disabled, int deleted) {
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN, DISABLED, DELETED) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {id, QString::fromLatin1(name), QStringLiteral("Full ") + QString::fromLatin1(name), stored, admin,
                 disabled, deleted});
    };
    add(1, "Admin_Mixed", UserPassword::hash(QStringLiteral("Pa55"), Fast), 1, 0, 0);
    add(2, "gone", UserPassword::hash(QStringLiteral("pw"), Fast), 1, 0, 1);
    add(3, "viewer", UserPassword::hash(QStringLiteral("pw"), Fast), 0, 0, 0);
    add(4, "locked", UserPassword::hash(QStringLiteral("pw"), Fast), 1, 1, 0);
    add(5, "legacy", UserPassword::EncodePassword(QStringLiteral("old pw")), 1, 0, 0);
    add(6, "spaced", UserPassword::hash(QStringLiteral(" pw "), Fast), 1, 0, 0);

    using O = LoginCheck::Outcome;
    const struct {
        QString name, password;
        O outcome;
        qint32 user;
    } cases[] = {
        {QStringLiteral("admin_mixed"), QStringLiteral("Pa55"), O::LoggedIn, 1},
        {QStringLiteral("  ADMIN_MIXED  "), QStringLiteral("Pa55"), O::LoggedIn, 1},
        {QStringLiteral("admin_mixed"), QStringLiteral("pa55"), O::InvalidPassword, 0},
        {QStringLiteral("gone"), QStringLiteral("pw"), O::InvalidUser, 0},
        {QStringLiteral("viewer"), QStringLiteral("pw"), O::NoAccess, 0},
        {QStringLiteral("locked"), QStringLiteral("pw"), O::NoAccess, 0},
        {QStringLiteral("locked"), QStringLiteral("wrong"), O::InvalidPassword, 0},
        {QStringLiteral("x' OR '1'='1"), QStringLiteral("x' OR '1'='1"), O::InvalidUser, 0},
        {QStringLiteral("' UNION SELECT 1,2,3,4,5,6,7,8,9,10,11,12 -- "), QStringLiteral("pw"), O::InvalidUser, 0},
        {QStringLiteral("spaced"), QStringLiteral("pw"), O::LoggedIn, 6},
        {QString(), QStringLiteral("pw"), O::NoUserName, 0},
        {QStringLiteral("admin_mixed"), QString(), O::NoPassword, 0},
        {QStringLiteral("   "), QStringLiteral("pw"), O::InvalidUser, 0},
    };
    for (const auto &c : cases) {
        m_sink->clear();
        s.CurrentUserID = 0;
        s.LoggedIn = true;
        const O outcome = LoginCheck::check(c.name, c.password);
        const std::string what = c.name.toStdString();
        EXPECT_EQ(outcome, c.outcome) << what;
        EXPECT_EQ(s.LoggedIn, c.outcome == O::LoggedIn) << what;
        EXPECT_EQ(s.CurrentUserID, c.user) << what;
        if (c.outcome == O::LoggedIn) {
            EXPECT_EQ(m_sink->callCount(), 0) << what;
        } else {
            ASSERT_EQ(m_sink->callCount(), 1) << what;
            EXPECT_EQ(m_sink->lastCall().text, LoginCheck::messageOf(c.outcome)) << what;
            EXPECT_EQ(m_sink->lastCall().style, c.outcome == O::NoAccess ? 48 : 64) << what;
        }
    }

    // The older form logs in once and is replaced by a hash.
    EXPECT_EQ(LoginCheck::check(QStringLiteral("legacy"), QStringLiteral("old pw")), O::LoggedIn);
    EXPECT_EQ(s.CurrentUserFullName, QStringLiteral("Full legacy"));
    const QString now = db.scalar(QStringLiteral("SELECT PASSWORD FROM SMS_USERS WHERE ID = 5")).toString();
    EXPECT_TRUE(UserPassword::isHash(now));
    EXPECT_EQ(LoginCheck::check(QStringLiteral("legacy"), QStringLiteral("old pw")), O::LoggedIn);
    EXPECT_EQ(LoginCheck::check(QStringLiteral("legacy"), QStringLiteral("old")), O::InvalidPassword);
}

TEST_F(LoginTest, IterationCountOutsideItsBoundsIsAMalformedEntry)
{
    QOVA_TEST_DATABASE(db);
    RuntimeState &s = RuntimeState::instance();
    s.ServerDBString = db.connectionString();
    auto withCount = [](const QString &count) {
        QStringList f = UserPassword::hash(QStringLiteral("pw"), Fast).split(u'$');
        f[2] = count;
        return f.join(u'$');
    };
    const struct {
        const char *name;
        QString stored;
    } cases[] = {
        {"few", UserPassword::hash(QStringLiteral("pw"), UserPassword::MinIterations - 1)}, // right password
        {"huge", withCount(QStringLiteral("2147483647"))},
        {"beyond", withCount(QStringLiteral("10000001"))},
        {"overflow", withCount(QStringLiteral("99999999999"))},
        {"negative", withCount(QStringLiteral("-5000"))},
        {"nocount", withCount(QString())},
    };
    int id = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN, DISABLED, DELETED) "
                               "VALUES (?, ?, 'F', ?, 1, 0, 0)"),
                {id++, QString::fromLatin1(c.name), c.stored});
        m_sink->clear();
        EXPECT_EQ(LoginCheck::check(QString::fromLatin1(c.name), QStringLiteral("pw")),
                  LoginCheck::Outcome::InvalidPassword);
        EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Invalid Password.")});
        EXPECT_TRUE(inOrder({QStringLiteral("The stored password of user ") + QString::fromLatin1(c.name)
                             + QStringLiteral(" is malformed.")}));
    }
    // The bounds themselves are read.
    EXPECT_TRUE(UserPassword::verify(QStringLiteral("pw"), UserPassword::hash(QStringLiteral("pw"), UserPassword::MinIterations)));
    EXPECT_TRUE(UserPassword::isHash(withCount(QString::number(UserPassword::MaxIterations))));
    // A wrong password against a sound entry writes no such line.
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN, DISABLED, DELETED) "
                           "VALUES (99, 'sound', 'F', ?, 1, 0, 0)"),
            {UserPassword::hash(QStringLiteral("pw"), Fast)});
    EXPECT_EQ(LoginCheck::check(QStringLiteral("sound"), QStringLiteral("wrong")), LoginCheck::Outcome::InvalidPassword);
    EXPECT_FALSE(logText().contains(QStringLiteral("user sound")));
}

TEST_F(LoginTest, DatabaseErrorAdmitsNobody)
{
    RuntimeState &s = RuntimeState::instance();
    s.ServerDBString = QStringLiteral("Driver={MySQL};SERVER=127.0.0.1;DATABASE=x;UID=u;PWD=p;PORT=1;OPTION=3");
    EXPECT_EQ(LoginCheck::check(QStringLiteral("SYSTEM"), QStringLiteral("QUORBA")), LoginCheck::Outcome::Error);
    EXPECT_FALSE(s.LoggedIn);
    EXPECT_EQ(m_sink->texts(), QStringList{QStringLiteral("Error occured while checking the login. Sub: cmdOK_Click")});
    EXPECT_TRUE(inOrder({QStringLiteral(" Error occured while checking the login. Sub: cmdOK_Click")}));
    EXPECT_FALSE(logText().contains(QStringLiteral("PWD=p;")));
}
