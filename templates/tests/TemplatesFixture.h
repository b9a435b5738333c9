#pragma once

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "templates/Manager.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program folder of the test's own, the test message sink and one
// Manager, the thread's state going with it.
class TemplatesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QOVA_HOME", m_home.path().toUtf8());
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        m_manager = std::make_unique<templates::Manager>();
    }

    void TearDown() override
    {
        m_manager.reset();
        MessageSink::setInstance(nullptr);
        qunsetenv("QOVA_HOME");
    }

    templates::TemplatesContext &context() const { return templates::TemplatesContext::current(); }

    // Init as the runtime makes it, into the program folder's log.
    void init(const TestDatabase &db, const QString &userId = QStringLiteral("0"))
    {
        ASSERT_EQ(m_manager->Init(db.connectionString(), QStringLiteral("MYSQL"), templates::ServerApp, userId), 1)
            << logText().toStdString();
    }

    QString home(const QString &name) const { return m_home.path() + u'/' + name; }

    QString logText(const QString &name = QStringLiteral("Template[01].log")) const
    {
        QFile f(home(name));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    // The log's lines, date and time cut off where they have one.
    QStringList logLines(const QString &name = QStringLiteral("Template[01].log")) const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        QStringList lines = logText(name).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString &line : lines)
            line.remove(stamp);
        return lines;
    }

    // Adds a user; admin NULL when not given a value.
    static void addUser(const TestDatabase &db, int id, const QVariant &admin)
    {
        db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, ADMIN) VALUES (?, ?, ?)"),
                {id, QStringLiteral("user%1").arg(id), admin});
    }
    static int addFolder(const TestDatabase &db, const QString &name, int parent = 0)
    {
        db.exec(QStringLiteral("INSERT INTO SMS_TEMPLATEFOLDERS (NAME, PARENTFOLDERID) VALUES (?, ?)"), {name, parent});
        return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_TEMPLATEFOLDERS")).toInt();
    }
    static int addTemplate(const TestDatabase &db, const QString &name, const QString &text, int folder = 0)
    {
        db.exec(QStringLiteral("INSERT INTO SMS_TEMPLATES (NAME, MSG_TEXT, FOLDER_ID) VALUES (?, ?, ?)"),
                {name, text, folder});
        return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_TEMPLATES")).toInt();
    }

    QTemporaryDir m_home;
    std::shared_ptr<TestMessageSink> m_sink;
    std::unique_ptr<templates::Manager> m_manager;
};
