#pragma once

#include "ImpExpDb.h"

#include "impexp/Manager.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "testing/WindowDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>

// A program folder of the test's own, the test message sink and one
// Manager, the thread's state going with it.
class ImpExpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QOVA_HOME", m_home.path().toUtf8());
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        m_manager = std::make_unique<impexp::Manager>();
    }

    void TearDown() override
    {
        m_manager.reset();
        MessageSink::setInstance(nullptr);
        qunsetenv("QOVA_HOME");
    }

    impexp::ImpExpContext &context() const { return impexp::ImpExpContext::current(); }
    QString home(const QString &name) const { return m_home.path() + u'/' + name; }

    // Init as the console makes it at the server, or at a client.
    void initServer(const TestDatabase &db)
    {
        m_manager->Init(QString(), db.connectionString(), impexp::RuntAtServer, home("Import.log"));
        ASSERT_TRUE(context().gInitDone) << ImpExpDb::readFile(home("Import[01].log")).toStdString();
    }
    void initClient(const TestDatabase &server, const TestDatabase &local)
    {
        m_manager->Init(local.connectionString(), server.connectionString(), impexp::RuntAtClient, home("Import.log"));
        ASSERT_TRUE(context().gInitDone) << ImpExpDb::readFile(home("Import[01].log")).toStdString();
    }

    // The log's lines, the leading date and time cut off where they have one.
    QStringList logLines(const QString &name) const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        QStringList lines = ImpExpDb::readLines(home(name));
        for (QString &line : lines)
            line.remove(stamp);
        return lines;
    }

    QString writeSource(const QString &name, const QByteArray &bytes) const
    {
        QFile file(home(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return home(name);
    }

    QTemporaryDir m_home;
    std::shared_ptr<TestMessageSink> m_sink;
    std::unique_ptr<impexp::Manager> m_manager;
};

