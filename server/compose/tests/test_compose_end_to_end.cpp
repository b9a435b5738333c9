#include "workers/smpp/tests/SmppWorkerFixture.h"

#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/compose/frmNewSms.h"
#include "server/runtime/RuntimeState.h"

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
