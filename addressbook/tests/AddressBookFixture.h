#pragma once

#include "addressbook/AddressBookContext.h"
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program folder of the test's own (QOVA_HOME), the test message sink and
// a private database with a small address book:
//   folders  "Staff" (S), "Sales" (S), "ORVANTE_CUSTOMER" (R, CUSTOMER)
//   contacts Alice Ann Archer (top level, +44), Bob Brown and Carol (no
//            number) in Staff, Dave Dune in Sales
//   groups   "Everyone" (top level): Alice, Carol, ERP CUST000101 and
//            VEND000201 (VENDOR, which no folder maps);
//            "Staff Team" (Staff): Bob, Alice
//   users    admin (ADMIN 1), chief (ADMIN 2), clerk (ADMIN 0), nobody
//            (ADMIN Null), disabled and deleted administrators
class AddressBookTest : public ::testing::Test
{
protected:
    struct Ids {
        int staff = 0, sales = 0, customers = 0;
        int alice = 0, bob = 0, carol = 0, dave = 0;
        int everyone = 0, staffTeam = 0;
        int admin = 0, chief = 0, clerk = 0, nobody = 0, disabled = 0, deleted = 0;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("QOVA_HOME", m_home.path().toUtf8());
        m_sink = std::make_shared<TestMessageSink>();
        MessageSink::setInstance(m_sink);
        if (!TestDatabase::available())
            QOVA_MISSING_PART(TestDatabase::unavailableReason().toStdString());
        m_db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        m_context = {m_db->connectionString(), QStringLiteral("MYSQL"), m_home.path() + QStringLiteral("/AddressBook.log")};
    }

    void TearDown() override
    {
        MessageSink::setInstance(nullptr);
        qunsetenv("QOVA_HOME");
    }

    int insert(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q = m_db->exec(sql, values);
        return q.lastInsertId().toInt();
    }

    void loadFixture()
    {
        const QString folder = QStringLiteral(
            "INSERT INTO SMS_ABFOLDERS (TYPE, NAME, PARENTFOLDERID, USER_ID, REMOTE_CONTACTS_CATEGORY) VALUES (?, ?, 0, 0, ?)");
        ids.staff = insert(folder, {"S", "Staff", QVariant()});
        ids.sales = insert(folder, {"S", "Sales", QVariant()});
        ids.customers = insert(folder, {"R", "ORVANTE_CUSTOMER", "CUSTOMER"});
        const QString contact = QStringLiteral("INSERT INTO SMS_ABCONTACTS (USER_ID, FOLDER_ID, FNAME, MNAME, LNAME, "
                                               "COUNTRYCODE, MOBILENO) VALUES (0, ?, ?, ?, ?, ?, ?)");
        ids.alice = insert(contact, {0, "Alice", "Ann", "Archer", "+44", "447700900001"});
        ids.bob = insert(contact, {ids.staff, "Bob", "", "Brown", "", "447700900002"});
        ids.carol = insert(contact, {ids.staff, "Carol", QVariant(), QVariant(), QVariant(), ""});
        ids.dave = insert(contact, {ids.sales, "Dave", "", "Dune", "", "447700900004"});
        const QString group = QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID, USER_ID) VALUES (?, ?, 0)");
        ids.everyone = insert(group, {"Everyone", 0});
        ids.staffTeam = insert(group, {"Staff Team", ids.staff});
        addMember(ids.everyone, "S", QString::number(ids.alice));
        addMember(ids.everyone, "S", QString::number(ids.carol));
        addMember(ids.everyone, "R", "CUST000101");
        addMember(ids.everyone, "R", "VEND000201");
        addMember(ids.staffTeam, "S", QString::number(ids.bob));
        addMember(ids.staffTeam, "S", QString::number(ids.alice));
        const QString user =
            QStringLiteral("INSERT INTO SMS_USERS (NAME, ADMIN, DISABLED, DELETED) VALUES (?, ?, ?, ?)");
        ids.admin = insert(user, {"admin", 1, 0, 0});
        ids.chief = insert(user, {"chief", 2, 0, 0});
        ids.clerk = insert(user, {"clerk", 0, 0, 0});
        ids.nobody = insert(user, {"nobody", QVariant(), 0, 0});
        ids.disabled = insert(user, {"disabled", 1, 1, 0});
        ids.deleted = insert(user, {"deleted", 1, 0, 1});
    }

    void addMember(int groupId, const QString &type, const QString &contactId)
    {
        m_db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_TYPE, CONTACT_ID) VALUES (?, ?, ?)"),
                   {groupId, type, contactId});
    }

    int count(const QString &sql, const QVariantList &values = {}) const { return m_db->scalar(sql, values).toInt(); }

    // The component log's lines without their time stamps.
    QStringList logLines(const QString &file = QStringLiteral("AddressBook[01].log")) const
    {
        QFile f(m_home.path() + u'/' + file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} "));
        for (QString line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines << line.remove(stamp);
        return lines;
    }

    QTemporaryDir m_home;
    std::shared_ptr<TestMessageSink> m_sink;
    std::unique_ptr<TestDatabase> m_db;
    AddressBookContext m_context;
    Ids ids;
};

// The same with the small address book loaded.
class LoadedAddressBookTest : public AddressBookTest
{
protected:
    void SetUp() override
    {
        AddressBookTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            loadFixture();
    }
};
