#pragma once

#include "platform/db/ConnectionString.h"
#include "testing/MissingPart.h"

#include <QString>

// A database of its own on the test server named by QOVA_TEST_DB, created by
// the constructor and dropped by the destructor.
class DbTestDatabase
{
public:
    static QString serverConnectionString(); // QOVA_TEST_DB, empty when unset

    DbTestDatabase();
    ~DbTestDatabase();
    DbTestDatabase(const DbTestDatabase &) = delete;
    DbTestDatabase &operator=(const DbTestDatabase &) = delete;

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }
    QString name() const { return m_name; }
    // The server string with DATABASE set to this database.
    QString connectionString() const { return m_connectionString; }
    // The server string with one value replaced.
    QString with(const QString &key, const QString &value) const;

private:
    QString m_name;
    QString m_connectionString;
    QString m_error;
    bool m_valid = false;
};

// Skips a db-labelled test when no test server is named (fails it with CI=true).
#define REQUIRE_TEST_DB()                                                                  \
    do {                                                                                   \
        if (DbTestDatabase::serverConnectionString().isEmpty())                            \
            QOVA_MISSING_PART("QOVA_TEST_DB is not set: no test database server");         \
    } while (0)
