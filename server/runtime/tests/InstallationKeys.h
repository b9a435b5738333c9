#pragma once

#include "testing/db/TestDatabase.h"
#include "util/clsUtility.h"

#include <QString>

#include <gtest/gtest.h>

// The registry values of an installed server, naming a test database: the
// ERP installation's key, which the first start reads, and the server's own
// key, which it writes.
class InstallationKeys
{
public:
    static void writeErpKey(const TestDatabase &db)
    {
        const clsUtility util;
        const QString source = db.host() + u':' + QString::number(db.port()) + u'/' + db.name();
        ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"),
                                               util.Encode(db.user() + u';' + db.password() + u';' + source)));
        ASSERT_TRUE(util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), QStringLiteral("MYSQL")));
    }

    static void writeServerKey(const TestDatabase &db)
    {
        const clsUtility util;
        ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("ConParam"), db.connectionString(), true));
        ASSERT_TRUE(util.WriteRegistry_QOVA(QStringLiteral("DBType"), QStringLiteral("MYSQL"), false));
    }

    static void writeBoth(const TestDatabase &db)
    {
        ASSERT_NO_FATAL_FAILURE(writeErpKey(db));
        writeServerKey(db);
    }
};
