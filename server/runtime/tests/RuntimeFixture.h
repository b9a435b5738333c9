#pragma once

#include "StandInComponents.h"

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "util/clsUtility.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A program folder and registry file of the test's own, the test message
// sink, a fresh shared state and running-components object whose exit hook
// only counts, and the stand-in components.
class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QOVA_HOME", m_home.path().toUtf8());
        qputenv("QOVA_REGISTRY", registryPath().toUtf8());
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        RuntimeState::reset();
        RuntimeState::instance().ServerLogFile = m_home.path() + QStringLiteral("/QOVA.log");
        RuntimeComponentsReset();
        StandInJournal::instance().clear();
        registerStandIns();
    }

    void TearDown() override
    {
        RunningComponents::reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        unregisterStandIns();
        qunsetenv("QOVA_HOME");
        qunsetenv("QOVA_REGISTRY");
    }

    void RuntimeComponentsReset()
    {
        RunningComponents::reset();
        RunningComponents::instance().hooks().exit = [this] { ++m_exits; };
    }

    QString registryPath() const { return m_home.path() + QStringLiteral("/registry.reg"); }

    // The server log's lines with their date and time cut off.
    QStringList logLines() const
    {
        QFile f(m_home.path() + QStringLiteral("/QOVA[01].log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
        QStringList out;
        for (QString line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
            out << line.remove(stamp);
        }
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    QString logText() const { return logLines().join(u'\n'); }

    // Whether `expected` appear in the log in this order (others between).
    ::testing::AssertionResult inOrder(const QStringList &expected) const
    {
        const QStringList lines = logLines();
        int at = 0;
        for (const QString &e : expected) {
            while (at < lines.size() && lines.at(at) != e)
                ++at;
            if (at == lines.size())
                return ::testing::AssertionFailure() << "missing or out of order: \"" << e.toStdString()
                                                     << "\"\nlog:\n" << lines.join(u'\n').toStdString();
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_home;
    std::shared_ptr<TestMessageSink> m_sink;
    int m_exits = 0;
};
