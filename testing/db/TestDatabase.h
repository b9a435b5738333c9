#pragma once

#include "testing/MissingPart.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

// A fresh, uniquely named database on the private MariaDB server of the test
// run, loaded with the server schema and the ERP stand-in, dropped again when
// the object goes. The server comes from QOVA_DB_HOST, QOVA_DB_PORT,
// QOVA_DB_USER and QOVA_DB_PASSWORD, or from the connection string in
// QOVA_TEST_DB for any of them that is unset.
//
// The system under test reaches the database through connectionString(), as
// an account of the database's own (same name as the database, rights on it,
// on the notification package and on the ERP installation table), so that
// the calls it makes to the shared notification package can be told apart
// from those of tests running at the same time: notificationCalls().
// The test's own checks go through database() / exec() as the server's
// administrator account.
//
// One object is used on the thread that created it.
class TestDatabase
{
public:
    enum class Contents {
        ServerAndErp, // db/mysql/schema.sql, then db/mysql/erp.sql
        ServerOnly,   // db/mysql/schema.sql
        Empty,        // no tables
    };

    struct NotificationCall {
        QString procedure; // "START_OCCURENCE_JOB", ...
        QString arguments; // "12,0"; empty for none
    };

    // True when the environment names a database server for tests.
    static bool available();
    static QString unavailableReason();

    explicit TestDatabase(Contents contents = Contents::ServerAndErp);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_errorText; }

    QString name() const { return m_name; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_name; }
    QString password() const { return m_password; }

    // "Driver={MySQL ODBC 3.51 Driver};SERVER=...;DATABASE=<name>;UID=...;
    // PWD=...;PORT=...;OPTION=3", the form the system stores.
    QString connectionString() const;
    // The same form for the administrator's account, for checks made on a
    // thread other than this object's.
    QString adminConnectionString() const;

    // The administrator's connection, with this database selected.
    QSqlDatabase database() const;

    // Runs one statement with bound values. A failure is recorded as a test
    // failure naming the statement; the query is returned either way.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) const;
    // First column of the first row, invalid when there is none.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // Ends every session of connectionString()'s account, as a server
    // restart or an idle drop would; how many there were.
    int killSessions() const;
    // Runs every statement of a script file; false (and errorText) on the first failure.
    bool execScript(const QString &path);

    // Empties the server tables and the ERP tables that the system writes,
    // and restarts their ids at 1; the ERP's sample rows stay.
    void truncateAll();

    // The calls made to DB_PKG_NOTIFICATION through connectionString(), oldest first.
    QList<NotificationCall> notificationCalls() const;

    // The source folder's db/mysql/<file>.
    static QString scriptPath(const QString &fileName);

private:
    bool create(Contents contents);
    bool run(const QString &sql);
    void drop();

    QString m_host;
    int m_port = 0;
    QString m_adminUser;
    QString m_adminPassword;
    QString m_name;
    QString m_password;
    QString m_connectionName;
    bool m_created = false;
    bool m_userCreated = false;
    bool m_valid = false;
    QString m_errorText;
};

// Skips the current test with the reason when no test database server is
// configured (fails it with CI=true); fails it when the database cannot be made.
#define QOVA_TEST_DATABASE(var, ...)                                             \
    if (!TestDatabase::available())                                              \
        QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());      \
    TestDatabase var{__VA_ARGS__};                                               \
    ASSERT_TRUE(var.isValid()) << var.errorText().toStdString()

#define QOVA_REQUIRE_TEST_DB()                                                   \
    do {                                                                         \
        if (!TestDatabase::available())                                          \
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());  \
    } while (0)
