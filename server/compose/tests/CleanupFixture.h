#pragma once

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/clsData.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A live server database, the console's data access object on it, the
// test message sink and a server log of the test's own.
class CleanupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        db = std::make_unique<TestDatabase>(TestDatabase::Contents::ServerOnly);
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        ASSERT_TRUE(home.isValid());
        sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(sink);
        RuntimeState::reset();
        RuntimeState &state = RuntimeState::instance();
        state.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
        state.ServerDBString = db->connectionString();
        state.ServerDBType = QStringLiteral("MYSQL");
        state.BaseData = std::make_shared<clsData>(db->connectionString(), QStringLiteral("MYSQL"));
    }

    void TearDown() override
    {
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
    }

    // The server log without its date and time stamps.
    QString log() const
    {
        QFile f(home.path() + QStringLiteral("/QOVA[01].log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("(^|\\n)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        return QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(stamp, QStringLiteral("\\1"));
    }

    int rows(const QString &sql) const { return db->scalar(sql).toInt(); }

    std::unique_ptr<TestDatabase> db;
    QTemporaryDir home;
    std::shared_ptr<TestMessageSink> sink;
};
