#include "platform/db/tests/DbTestDatabase.h"

#include "platform/db/DbConnection.h"

#include <QCoreApplication>

#include <atomic>

QString DbTestDatabase::serverConnectionString()
{
    return qEnvironmentVariable("QOVA_TEST_DB");
}

DbTestDatabase::DbTestDatabase()
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("qova_dbtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    ConnectionString cs(serverConnectionString());
    cs.setValue(QStringLiteral("DATABASE"), m_name);
    m_connectionString = cs.toString();

    DbConnection admin;
    if (!admin.open(serverConnectionString())) {
        m_error = admin.lastError();
        return;
    }
    // the name is ours and an identifier; DDL takes no bound names
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
    if (!admin.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                           .arg(m_name))) {
        m_error = admin.lastError();
        return;
    }
    m_valid = true;
}

DbTestDatabase::~DbTestDatabase()
{
    if (!m_valid)
        return;
    DbConnection admin;
    if (admin.open(serverConnectionString()))
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name));
}

QString DbTestDatabase::with(const QString &key, const QString &value) const
{
    ConnectionString cs(m_connectionString);
    cs.setValue(key, value);
    return cs.toString();
}
