#pragma once

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/TestDatabase.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// A test database with a sending user, the test message sink, a program
// folder of the test's own and the shared state pointing at them.
class ComposerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        ASSERT_TRUE(m_home.isValid());
        qputenv("QOVA_HOME", m_home.path().toUtf8());
        m_db.emplace();
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        RuntimeState::reset();
        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = m_home.path() + QStringLiteral("/QOVA.log");
        s.ServerDBString = m_db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        m_userId = insert(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('op', 'Operator', 1)"));
        s.CurrentUserID = m_userId;
    }

    void TearDown() override
    {
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        qunsetenv("QOVA_HOME");
    }

    TestDatabase &db() { return *m_db; }

    int insert(const QString &sql, const QVariantList &values = {})
    {
        return m_db->exec(sql, values).lastInsertId().toInt();
    }

    // A connection the user may send through.
    int addAccount(const QString &name, const QString &type, int state, const QVariant &messageLength = QVariant(),
                   const QString &bindMode = QStringLiteral("Transceiver"),
                   const QString &sourceAddr = QStringLiteral("ORVANTE"))
    {
        const int id = insert(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, STATE, BIND_MODE, MESSAGE_LENGTH, "
                                             "SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI) VALUES (?, ?, ?, ?, ?, ?, 1, 1)"),
                              {name, type, state, bindMode, messageLength, sourceAddr});
        m_db->exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (?, ?)"), {m_userId, id});
        return id;
    }
    int addFolder(const QString &type, const QString &name, const QString &category = QString())
    {
        return insert(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME, REMOTE_CONTACTS_CATEGORY) VALUES (?, ?, ?)"),
                      {type, name, category.isEmpty() ? QVariant() : QVariant(category)});
    }
    int addContact(const QString &name, const QVariant &mobile, const QVariant &countryCode = QVariant(), int folder = 0)
    {
        return insert(QStringLiteral("INSERT INTO SMS_ABCONTACTS (FNAME, MOBILENO, COUNTRYCODE, FOLDER_ID) "
                                     "VALUES (?, ?, ?, ?)"),
                      {name, mobile, countryCode, folder});
    }
    int addGroup(const QString &name, int folder = 0)
    {
        return insert(QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID) VALUES (?, ?)"), {name, folder});
    }
    void addMember(int group, const QString &contactId, const QString &type)
    {
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID, CONTACT_TYPE) VALUES (?, ?, ?)"),
                   {group, contactId, type});
    }
    void addErpContact(const QString &code, const QString &name, const QString &mobile, const QString &category)
    {
        m_db->exec(QStringLiteral("INSERT INTO KVS$REMOTE_CONTACTS (CODE, NAME, MOBILENO, CATEGORY) VALUES (?, ?, ?, ?)"),
                   {code, name, mobile, category});
    }

    // MESSAGE_TO and MESSAGE_TEXT of the queue, in the order written.
    QList<QPair<QString, QString>> queued()
    {
        QList<QPair<QString, QString>> rows;
        QSqlQuery q = m_db->exec(QStringLiteral("SELECT MESSAGE_TO, MESSAGE_TEXT FROM SMS_MESSAGE_POOL ORDER BY ID"));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
        return rows;
    }
    int queuedCount() { return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt(); }

    QTemporaryDir m_home;
    std::optional<TestDatabase> m_db;
    std::shared_ptr<TestMessageSink> m_sink;
    int m_userId = 0;
};
