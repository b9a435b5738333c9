#include "workers/smpp/tests/SmppWorkerFixture.h"

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/compose/frmNewSms.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/SqlScript.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>

// A message composed in the window reaches the SMSC peer through the real
// SMPP worker of its connection, and its row ends sent.
class ComposeEndToEnd : public SmppWorkerFixture
{
protected:
    void SetUp() override
    {
        SmppWorkerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        MessageSink::setInstance(sink);
        RuntimeState::reset();
        RuntimeState &s = RuntimeState::instance();
        s.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
        s.ServerDBString = db->connectionString();
        s.ServerDBType = QStringLiteral("MYSQL");
        db->exec(QStringLiteral("INSERT INTO SMS_USERS (NAME, FULLNAME, ADMIN) VALUES ('op', 'Operator', 1)"));
        s.CurrentUserID = db->scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_USERS")).toInt();
        account = addAccount();
        db->exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (?, ?)"),
                 {s.CurrentUserID, account});
    }

    void TearDown() override
    {
        RuntimeState::reset();
        MessageSink::setInstance(nullptr);
        SmppWorkerFixture::TearDown();
    }

    // Composes one message to one number; the connection is not running yet,
    // so the running question is answered Yes.
    void compose(const QString &text, bool longMessage)
    {
        frmNewSms window;
        ASSERT_TRUE(window.Form_Load());
        window.show();
        window.txtMobileNumber->setText(QStringLiteral("4915550001"));
        window.cmdAdd_Click();
        window.chkLongMessage->setChecked(longMessage);
        window.txtMessage->setPlainText(text);
        sink->enqueueResult(MessageSink::Yes);
        window.cmdSend_Click();
        EXPECT_EQ(window.result(), QDialog::Accepted) << sink->texts().join(u'\n').toStdString();
    }

    std::shared_ptr<TestMessageSink> sink = std::make_shared<TestMessageSink>();
    int account = 0;
};

TEST_F(ComposeEndToEnd, UnicodeAndLongTextsReachThePeerAndEndSent)
{
    compose(QString::fromUtf8("Hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), false);
    compose(QString(300, u'x'), true);
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT `UNICODE` FROM SMS_MESSAGE_POOL ORDER BY ID LIMIT 1")), 1);

    auto worker = start(account);
    ASSERT_TRUE(waitUntil([&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 3")) == 2;
    }));

    const QList<QJsonObject> submits = peer.pdus(QStringLiteral("submit_sm"));
    ASSERT_EQ(submits.size(), 3); // the long text in two parts
    const auto fields = [&](int i) { return submits.at(i).value(QStringLiteral("fields")).toObject(); };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fields(i).value("destination_addr").toString(), QStringLiteral("4915550001"));
        EXPECT_EQ(fields(i).value("source_addr").toString(), QStringLiteral("SRC"));
    }
    EXPECT_EQ(fields(0).value("data_coding").toInt(), 8);
    EXPECT_EQ(submits.at(0).value("short_message_hex").toString(), QStringLiteral("004800690020041804320430043D"));
    for (int i : {1, 2}) {
        EXPECT_EQ(fields(i).value("esm_class").toInt(), 64);
        EXPECT_EQ(fields(i).value("data_coding").toInt(), 0);
        EXPECT_TRUE(submits.at(i).value("short_message_hex").toString().startsWith(QStringLiteral("050003")));
    }
}

TEST_F(ComposeEndToEnd, GroupMembersWithoutAValidNumberAreQueuedNamedAndFailedByTheWorker)
{
    // The ERP contacts a group may map, from the ERP schema, left empty.
    for (const QString &statement : SqlScript::readFile(TestDatabase::scriptPath(QStringLiteral("erp.sql")))) {
        if (statement.startsWith(QStringLiteral("CREATE TABLE IF NOT EXISTS KVS$REMOTE_CONTACTS "))
            || statement.startsWith(QStringLiteral("CREATE OR REPLACE VIEW V_KVS$REMOTE_CONTACTS ")))
            db->exec(statement);
    }
    const auto insert = [&](const QString &sql, const QVariantList &values) {
        db->exec(sql, values);
        return count(QStringLiteral("SELECT LAST_INSERT_ID()"));
    };
    const int folder = insert(QStringLiteral("INSERT INTO SMS_ABFOLDERS (TYPE, NAME) VALUES ('S', 'Staff')"), {});
    const int group = insert(QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID) VALUES ('Team', 0)"), {});
    for (const auto &[name, mobile] : {std::pair{"Valid", QVariant(QStringLiteral("4915550002"))},
                                       std::pair{"Letters", QVariant(QStringLiteral("12ab"))},
                                       std::pair{"NoNumber", QVariant()}}) {
        const int contact = insert(QStringLiteral("INSERT INTO SMS_ABCONTACTS (FNAME, MOBILENO, FOLDER_ID) "
                                                  "VALUES (?, ?, ?)"),
                                   {QString::fromLatin1(name), mobile, folder});
        db->exec(QStringLiteral("INSERT INTO SMS_ABGROUPMAPS (GROUP_ID, CONTACT_ID, CONTACT_TYPE) VALUES (?, ?, 'S')"),
                 {group, contact});
    }

    frmNewSms window;
    ASSERT_TRUE(window.Form_Load());
    window.show();
    window.waitForContacts();
    window.cmdSelectAll_Click(); // the group, the one entry at the root
    window.txtMessage->setPlainText(QStringLiteral("Shift starts at six"));
    sink->enqueueResult(MessageSink::Yes);
    window.cmdSend_Click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(sink->texts().value(1), QStringLiteral("These recipients have no valid mobile number, so their messages "
                                                     "will fail: Letters (12ab), NoNumber ()."))
        << sink->texts().join(u'\n').toStdString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")), 3);

    auto worker = start(account);
    ASSERT_TRUE(waitUntil([&] {
        return count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 3")) == 1
            && count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 2")) == 2;
    }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE MESSAGE_STATUS = 3 "
                                   "AND MESSAGE_TO = '4915550002'")),
              1);
    const QList<QJsonObject> submits = peer.pdus(QStringLiteral("submit_sm"));
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits.at(0).value(QStringLiteral("fields")).toObject().value("destination_addr").toString(),
              QStringLiteral("4915550002"));
}
