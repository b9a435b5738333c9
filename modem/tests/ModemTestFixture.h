#pragma once

#include "common/CallerIdentity.h"
#include "modem/ModemLog.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "testing/modem/ModemSimulator.h"
#include "util/RotatingLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program folder of its own, a registry file in it, the test message sink
// and one started modem simulator.
class ModemTestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("QOVA_HOME", home.path().toUtf8());
        qputenv("QOVA_REGISTRY", registryPath().toUtf8());
        sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(sink);
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        ModemLog::setLogFileName(logPath());
        ModemLog::setErrorLogging(true);
    }
    void TearDown() override
    {
        MessageSink::setInstance(nullptr);
        ModemLog::setLogFileName(QString());
        ModemLog::setErrorLogging(false);
    }

    QString logPath() const { return home.filePath(QStringLiteral("session.log")); }
    QString registryPath() const { return home.filePath(QStringLiteral("registry.reg")); }
    QString logText() const
    {
        QFile file(RotatingLog::liveFileName(logPath()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    bool logExists() const { return QFile::exists(RotatingLog::liveFileName(logPath())); }
    QList<QByteArray> commandsStartingWith(const QByteArray &prefix) const
    {
        QList<QByteArray> found;
        for (const QByteArray &c : sim.commands())
            if (c.startsWith(prefix))
                found.append(c);
        return found;
    }

    QTemporaryDir home;
    std::shared_ptr<TestMessageSink> sink;
    ModemSimulator sim;
};
