#include "testing/db/TestDatabase.h"

#include "testing/db/SqlScript.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct ServerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

QString env(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}

// The value of KEY=... in an ODBC-style connection string, key case ignored.
QString connectionPart(const QString &connection, const QString &key)
{
    const QStringList parts = connection.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

ServerSettings serverSettings()
{
    const QString ado = env("QOVA_TEST_DB");
    ServerSettings s;
    s.host = env("QOVA_DB_HOST");
    if (s.host.isEmpty())
        s.host = connectionPart(ado, QStringLiteral("SERVER"));
    QString port = env("QOVA_DB_PORT");
    if (port.isEmpty())
        port = connectionPart(ado, QStringLiteral("PORT"));
    s.port = port.isEmpty() ? 3306 : port.toInt();
    s.user = env("QOVA_DB_USER");
    if (s.user.isEmpty())
        s.user = connectionPart(ado, QStringLiteral("UID"));
    s.password = qEnvironmentVariable("QOVA_DB_PASSWORD");
    if (s.password.isEmpty())
        s.password = connectionPart(ado, QStringLiteral("PWD"));
    return s;
}

QString randomHex(int bytes)
{
    QString text;
    for (int i = 0; i < bytes; ++i)
        text += QString::number(QRandomGenerator::system()->bounded(256), 16).rightJustified(2, QLatin1Char('0'));
    return text;
}

QString quotedName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

QString quotedText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Names are qt_<pid>_<counter>_<random>.
constexpr auto namePrefix = "qt_";

bool processAlive(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Databases and accounts left behind by test processes that died, on this
// machine's private server. Done once per process.
void dropLeftovers(QSqlDatabase &db)
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    done = true;

    auto deadOwner = [](const QString &name) {
        const QStringList parts = name.split(QLatin1Char('_'));
        if (parts.size() != 4 || parts.at(0) != QLatin1String("qt"))
            return false;
        bool ok = false;
        const qint64 pid = parts.at(1).toLongLong(&ok);
        return ok && pid != QCoreApplication::applicationPid() && !processAlive(pid);
    };

    QSqlQuery q(db);
    QStringList databases;
    if (q.exec(QStringLiteral("SHOW DATABASES LIKE 'qt\\_%'"))) {
        while (q.next())
            databases << q.value(0).toString();
    }
    QStringList users;
    if (q.exec(QStringLiteral("SELECT User FROM mysql.user WHERE User LIKE 'qt\\_%'"))) {
        while (q.next())
            users << q.value(0).toString();
    }
    for (const QString &name : std::as_const(databases)) {
        if (deadOwner(name))
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedName(name));
    }
    for (const QString &name : std::as_const(users)) {
        if (deadOwner(name))
            q.exec(QStringLiteral("DROP USER IF EXISTS ") + quotedText(name) + QStringLiteral("@'%'"));
    }
}

} // namespace

bool TestDatabase::available()
{
    const ServerSettings s = serverSettings();
    return !s.host.isEmpty() && !s.user.isEmpty();
}

QString TestDatabase::unavailableReason()
{
    return QStringLiteral("no test database server: QOVA_TEST_DB (or QOVA_DB_HOST and QOVA_DB_USER) "
                          "is not set; scripts/test.sh starts one and exports it");
}

QString TestDatabase::scriptPath(const QString &fileName)
{
    return QStringLiteral(QOVA_SOURCE_DIR "/db/mysql/") + fileName;
}

TestDatabase::TestDatabase(Contents contents)
{
    static QAtomicInteger<int> counter;
    const ServerSettings s = serverSettings();
    m_host = s.host;
    m_port = s.port;
    m_adminUser = s.user;
    m_adminPassword = s.password;
    m_name = QStringLiteral("%1%2_%3_%4")
                 .arg(QLatin1String(namePrefix))
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1) + 1)
                 .arg(randomHex(3));
    m_password = randomHex(12);
    m_connectionName = QStringLiteral("qova-testdb-") + m_name;
    m_valid = available() && create(contents);
    if (!available())
        m_errorText = unavailableReason();
}

TestDatabase::~TestDatabase()
{
    drop();
}

bool TestDatabase::run(const QString &sql)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    m_errorText = QStringLiteral("%1\nin: %2").arg(q.lastError().text(), sql.left(400));
    return false;
}

bool TestDatabase::create(Contents contents)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    db.setHostName(m_host);
    db.setPort(m_port);
    db.setUserName(m_adminUser);
    db.setPassword(m_adminPassword);
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (!db.open()) {
        m_errorText = QStringLiteral("cannot connect to the test database server %1:%2: %3")
                          .arg(m_host)
                          .arg(m_port)
                          .arg(db.lastError().text());
        return false;
    }
    dropLeftovers(db);

    // A connection of the system under test that still holds a lock must not
    // stall the drop for the server's default of a day.
    if (!run(QStringLiteral("SET SESSION lock_wait_timeout = 20")))
        return false;
    if (!run(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                 .arg(quotedName(m_name))))
        return false;
    m_created = true;
    if (!run(QStringLiteral("USE ") + quotedName(m_name)))
        return false;

    const QString account = quotedText(m_name) + QStringLiteral("@'%'");
    if (!run(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(account, quotedText(m_password))))
        return false;
    m_userCreated = true;
    if (!run(QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2").arg(quotedName(m_name), account)))
        return false;

    QStringList scripts;
    if (contents != Contents::Empty)
        scripts << QStringLiteral("schema.sql");
    if (contents == Contents::ServerAndErp)
        scripts << QStringLiteral("erp.sql");
    for (const QString &script : std::as_const(scripts)) {
        if (!execScript(scriptPath(script)))
            return false;
    }
    if (contents == Contents::ServerAndErp) {
        if (!run(QStringLiteral("GRANT EXECUTE ON DB_PKG_NOTIFICATION.* TO ") + account)
            || !run(QStringLiteral("GRANT SELECT ON GATEWAY.* TO ") + account))
            return false;
    }
    return true;
}

bool TestDatabase::execScript(const QString &path)
{
    QString error;
    const QStringList statements = SqlScript::readFile(path, &error);
    if (!error.isEmpty()) {
        m_errorText = error;
        return false;
    }
    for (const QString &statement : statements) {
        if (!run(statement)) {
            m_errorText = path + QStringLiteral(": ") + m_errorText;
            return false;
        }
    }
    return true;
}

void TestDatabase::drop()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (m_created)
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedName(m_name));
            if (m_userCreated) {
                q.exec(QStringLiteral("DROP USER IF EXISTS ") + quotedText(m_name) + QStringLiteral("@'%'"));
                q.prepare(QStringLiteral("DELETE FROM DB_PKG_NOTIFICATION.CALL_LOG WHERE CALLER = ?"));
                q.addBindValue(m_name);
                q.exec(); // fails harmlessly when the package was never loaded
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TestDatabase::connectionString() const
{
    return QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_host, m_name, m_name, m_password)
        .arg(m_port);
}

QString TestDatabase::adminConnectionString() const
{
    return QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=%1;DATABASE=%2;UID=%3;PWD=%4;PORT=%5;OPTION=3")
        .arg(m_host, m_name, m_adminUser, m_adminPassword)
        .arg(m_port);
}

QSqlDatabase TestDatabase::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery TestDatabase::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(database());
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &value : values)
            q.addBindValue(value);
        ok = q.exec();
    }
    if (!ok)
        ADD_FAILURE() << "SQL failed: " << sql.toStdString() << "\n" << q.lastError().text().toStdString();
    return q;
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q = exec(sql, values);
    return q.isActive() && q.next() ? q.value(0) : QVariant();
}

int TestDatabase::killSessions() const
{
    QSqlQuery ids = exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?"), {user()});
    QList<qint64> sessions;
    while (ids.next())
        sessions << ids.value(0).toLongLong();
    for (qint64 id : std::as_const(sessions))
        exec(QStringLiteral("KILL CONNECTION ?"), {id});
    return int(sessions.size());
}

void TestDatabase::truncateAll()
{
    // Reference rows of the ERP stand-in stay; everything the system writes goes.
    static const QStringList keep = {
        QStringLiteral("admmodule"), QStringLiteral("admsite"),
        QStringLiteral("KVS$CONTACTS_CATEGORY"), QStringLiteral("KVS$REMOTE_CONTACTS"),
        QStringLiteral("KVS$EVENTS"), QStringLiteral("KVS$EVENT_VARS"),
    };
    QStringList tables;
    QStringList counted; // ids moved on: reset
    {
        QSqlQuery q = exec(QStringLiteral("SELECT TABLE_NAME, AUTO_INCREMENT FROM information_schema.TABLES "
                                          "WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'"),
                           {m_name});
        while (q.next()) {
            const QString table = q.value(0).toString();
            if (keep.contains(table))
                continue;
            tables << table;
            if (!q.value(1).isNull() && q.value(1).toLongLong() > 1)
                counted << table;
        }
    }
    // DELETE and an id reset where needed are much quicker than TRUNCATE.
    for (const QString &table : std::as_const(tables))
        exec(QStringLiteral("DELETE FROM ") + quotedName(table));
    for (const QString &table : std::as_const(counted))
        exec(QStringLiteral("ALTER TABLE %1 AUTO_INCREMENT = 1").arg(quotedName(table)));
}

QList<TestDatabase::NotificationCall> TestDatabase::notificationCalls() const
{
    QList<NotificationCall> calls;
    QSqlQuery q = exec(QStringLiteral("SELECT PROCEDURE_NAME, ARGUMENTS FROM DB_PKG_NOTIFICATION.CALL_LOG "
                                      "WHERE CALLER = ? ORDER BY ID"),
                       {m_name});
    while (q.next())
        calls.append({q.value(0).toString(), q.value(1).toString()});
    return calls;
}
