#pragma once

#include "common/CallerIdentity.h"
#include "processor/CManager.h"
#include "processor/tests/ProcessorTestBed.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// A processor started by StartManager on a private database, with the
// program folder, registry file and plug-in folder in temporary places and
// a poll period of 50 ms.
class ProcessorLiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestDatabase::available())
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(db->isValid()) << db->errorText().toStdString();
        env = std::make_unique<AgentTestEnvironment>(10);
        ASSERT_TRUE(env->setServerDatabase(db->connectionString()));
        bed = std::make_unique<ProcessorTestBed>(*db);
        // The posting manager of a keyword processor queues under this user.
        systemUser = bed->addUser(QStringLiteral("SYSTEM"));
    }

    void TearDown() override
    {
        if (manager)
            manager->StopManager();
        manager.reset();
    }

    qint16 start(const QString &dbType = QStringLiteral("MYSQL"))
    {
        if (!manager)
            manager = std::make_unique<QOVAMessageProcessor::CManager>();
        return manager->StartManager(QStringLiteral("1"), callerIdentity(), dbType, db->connectionString(), logFile());
    }

    void stop()
    {
        if (manager)
            manager->StopManager();
    }

    QString logFile() const { return env->home() + QStringLiteral("/QOVAMessageProcessor.log"); }
    QString log() const { return AgentTestEnvironment::readLog(logFile()); }

    bool handled(int messageId) const
    {
        return waitUntil([&] {
            const auto [rule, agent] = bed->codes(messageId);
            return rule != 0 && agent != 0;
        });
    }

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<AgentTestEnvironment> env;
    std::unique_ptr<ProcessorTestBed> bed;
    std::unique_ptr<QOVAMessageProcessor::CManager> manager;
    int systemUser = 0;
};
