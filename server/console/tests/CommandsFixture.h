#pragma once

#include "TestConsoleSurface.h"

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/console/clsData.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

// The surroundings of the console command tests: a program folder, registry
// file and plug-in folder of their own, the test message sink, a fresh shared
// state with the server log in that folder, and (when asked for) a test
// database that the state's connection string names.
class CommandsFixture : public ::testing::Test
{
protected:
    static constexpr qint32 SystemUser = 1;
    static constexpr qint32 ConsoleUser = 2;

    explicit CommandsFixture(bool withDatabase = true) : m_withDatabase(withDatabase) {}

    void SetUp() override
    {
        if (m_withDatabase) {
            QOVA_REQUIRE_TEST_DB();
            m_db = std::make_unique<TestDatabase>();
            ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        }
        m_env = std::make_unique<AgentTestEnvironment>();
        ASSERT_TRUE(m_env->isValid());
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        RuntimeState::reset();
        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = m_env->home() + QStringLiteral("/QOVA.log");
        s.ServerDBType = QStringLiteral("MYSQL");
        s.SysUserID = SystemUser;
        s.CurrentUserID = ConsoleUser;
        if (m_db) {
            s.ServerDBString = m_db->connectionString();
            s.BaseData = std::make_shared<clsData>(s.ServerDBString, s.ServerDBType);
        }
        RunningComponents::reset();
    }

    void TearDown() override
    {
        RunningComponents::reset();
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        m_env.reset();
        m_db.reset();
    }

    TestDatabase &db() { return *m_db; }
    RuntimeState &state() { return RuntimeState::instance(); }

    // The server log's lines without their date and time.
    QStringList logLines() const
    {
        QFile f(m_env->home() + QStringLiteral("/QOVA[01].log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"));
        QStringList out;
        for (QString line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.remove(stamp);
        return out;
    }
    // Whether the log holds the command's line followed by an error block with the text.
    ::testing::AssertionResult loggedFailure(const QString &line, const QString &blockText) const
    {
        const QStringList lines = logLines();
        const qsizetype at = lines.indexOf(line);
        if (at < 0 || at + 4 >= lines.size() || lines.at(at + 2) != QStringLiteral(" ERROR")
            || lines.at(at + 4) != u' ' + blockText)
            return ::testing::AssertionFailure() << "no \"" << line.toStdString() << "\" with \""
                                                 << blockText.toStdString() << "\" in:\n"
                                                 << lines.join(u'\n').toStdString();
        return ::testing::AssertionSuccess();
    }

    QStringList boxTexts() const { return m_sink->texts(); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<AgentTestEnvironment> m_env;
    std::shared_ptr<TestMessageSink> m_sink;
    TestConsoleSurface console;

private:
    bool m_withDatabase;
};
