#pragma once

#include "EditorFixture.h"

#include "common/CallerIdentity.h"
#include "server/runtime/ComponentBridges.h"
#include "server/runtime/ComponentObject.h"
#include "server/runtime/RunningComponents.h"

// An editor test with the real message processor reached through the
// runtime's bridge, as QOVA wires it.
class ProcessorFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ComponentBridges::install();
        ASSERT_TRUE(m_env->setServerDatabase(db().connectionString()));
        db().exec(QStringLiteral("INSERT INTO SMS_SERVERSETTINGS (RECEIVE_INTERVAL) VALUES (7)"));
    }

    ComponentObject &processor()
    {
        std::shared_ptr<ComponentObject> p = RunningComponents::instance().MessageProcessor();
        EXPECT_TRUE(p);
        return *p;
    }
    void startProcessor(const QString &identity = callerIdentity())
    {
        const RuntimeState &s = state();
        processor().call("StartManager", {QString::number(s.SysUserID), identity, s.ServerDBType, s.ServerDBString,
                                          s.ServerLogFile});
    }
    int status() { return RunningComponents::status(processor()); }
};
