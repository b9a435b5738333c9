#include "EditorFixture.h"

#include "server/config/frmUser.h"
#include "server/runtime/LoginCheck.h"
#include "server/runtime/UserPassword.h"
#include "testing/Screenshot.h"

#include <QCheckBox>
#include <QGroupBox>

namespace {

class UserEditorTest : public EditorFixture
{
protected:
    std::unique_ptr<frmUser> open(const QString &userId = QString())
    {
        auto w = std::make_unique<frmUser>(console);
        w->setProperty("UserId", userId);
        w->show();
        return w;
    }
    void insertUser(int id, const QString &name, const QString &password, double limit = -1, double used = 0)
    {
        db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN, CREDIT_LIMIT, "
                                 "CREDITS_USED, SENDER_ADDRESS, SENDER_ADDRESS_OVERRIDE) VALUES (?, ?, ?, ?, 1, ?, ?, "
                                 "'ORV', 'Y')"),
                  {id, name, name + QStringLiteral(" Full"), password, limit, used});
    }
    QString storedPassword(int id)
    {
        return scalar(QStringLiteral("SELECT PASSWORD FROM SMS_USERS WHERE ID = ?"), {id}).toString();
    }
};

} // namespace

TEST_F(UserEditorTest, PasswordsAreNeverShownAndStayUnlessANewOneIsTyped)
{
    const QString legacy = UserPassword::EncodePassword(QStringLiteral("old"));
    insertUser(2, QStringLiteral("alice"), legacy);
    onNode(QStringLiteral("US"), QStringLiteral("2"));
    auto w = open(QStringLiteral("2"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modify User"));
    EXPECT_TRUE(w->txtPassword->text().isEmpty());
    EXPECT_TRUE(w->txtConfirmPassword->text().isEmpty());
    EXPECT_EQ(w->txtFullName->text(), QStringLiteral("alice Full"));
    EXPECT_EQ(w->txtSenderAddress->text(), QStringLiteral("ORV"));
    EXPECT_TRUE(w->chkSenderAddrOverride->isChecked());
    type(*w, "txtFullName", QStringLiteral("Alice A"));
    click(*w, "cmdOK");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(storedPassword(2), legacy);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FULLNAME FROM SMS_USERS WHERE ID = 2")).toString(), QStringLiteral("Alice A"));
    EXPECT_EQ(console.calls, QStringList{QStringLiteral("Load_ListView US:2")});

    auto again = open(QStringLiteral("2"));
    type(*again, "txtPassword", QStringLiteral(" n3w pass "));
    type(*again, "txtConfirmPassword", QStringLiteral(" n3w pass "));
    click(*again, "cmdOK");
    EXPECT_TRUE(UserPassword::isHash(storedPassword(2)));
    EXPECT_EQ(LoginCheck::check(QStringLiteral("alice"), QStringLiteral("n3w pass")), LoginCheck::Outcome::LoggedIn);
    EXPECT_FALSE(logLines().join(u'\n').contains(QStringLiteral("n3w")));
}

TEST_F(UserEditorTest, ANewUserMustTypeAPasswordAndIsSavedUnlimitedWithItsGrants)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Tx', 'Transmitter'), "
                             "(2, 'Rx', 'rECEIVER'), (3, 'None', NULL), (4, 'Both', 'Transceiver')"));
    onNode(QStringLiteral("US"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New User"));
    EXPECT_EQ(keys(*w->lvwAccountRights), (QStringList{QStringLiteral("AC1"), QStringLiteral("AC4")}));
    type(*w, "txtName", QStringLiteral("bob"));
    type(*w, "txtFullName", QStringLiteral("Bob B"));
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please enter a password for the user.")});
    EXPECT_TRUE(w->txtPassword->hasFocus() || !w->isActiveWindow());
    type(*w, "txtPassword", QStringLiteral("pw"));
    type(*w, "txtConfirmPassword", QStringLiteral("pw"));
    w->lvwAccountRights->topLevelItem(1)->setCheckState(0, Qt::Checked);
    saveScreenshot(*w, QStringLiteral("frmUser"));
    click(*w, "cmdOK");
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(NAME, CREDIT_LIMIT, ':', CREDITS_USED, SENDER_ADDRESS_OVERRIDE) FROM "
                                    "SMS_USERS WHERE NAME = 'bob'")),
              QStringList{QStringLiteral("bob-1:0N")});
    EXPECT_EQ(column(QStringLiteral("SELECT ACCOUNT_ID FROM SMS_USERACCOUNT WHERE USER_ID = "
                                    "(SELECT ID FROM SMS_USERS WHERE NAME = 'bob')")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("Load_Treeview"), QStringLiteral("Load_ListView US:")}));
}

TEST_F(UserEditorTest, GrantsOnConnectionsNotOfferedGoWithASave)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Tx', 'Transmitter'), "
                             "(2, 'Rx', 'Receiver'), (3, 'None', NULL)"));
    insertUser(2, QStringLiteral("alice"), QStringLiteral("x"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (2, 1), (2, 2), (2, 3)"));
    onNode(QStringLiteral("US"), QStringLiteral("2"));
    auto w = open(QStringLiteral("2"));
    EXPECT_EQ(checkedKeys(*w->lvwAccountRights), QStringList{QStringLiteral("AC1")});
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT ACCOUNT_ID FROM SMS_USERACCOUNT WHERE USER_ID = 2")),
              QStringList{QStringLiteral("1")});
}

TEST_F(UserEditorTest, TheSystemUserIsLockedButForFullNameAndPassword)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Tx', 'Transmitter'), "
                             "(2, 'Rx', 'Receiver')"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (1, 1), (1, 2)"));
    onNode(QStringLiteral("US"), QStringLiteral("1"));
    auto w = open(QStringLiteral("1"));
    EXPECT_FALSE(w->txtName->isEnabled());
    EXPECT_FALSE(w->lvwAccountRights->isEnabled());
    EXPECT_FALSE(w->chkAdministrator->isEnabled());
    EXPECT_FALSE(w->chkLoginDisabled->isEnabled());
    EXPECT_FALSE(w->fraCredits->isEnabled());
    EXPECT_FALSE(w->fraSenderAddress->isEnabled());
    EXPECT_TRUE(w->txtFullName->isEnabled());
    EXPECT_TRUE(w->txtPassword->isEnabled());
    type(*w, "txtFullName", QStringLiteral("The System"));
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(NAME, '/', FULLNAME, '/', ADMIN) FROM SMS_USERS WHERE ID = 1")),
              QStringList{QStringLiteral("SYSTEM/The System/1")});
    EXPECT_EQ(column(QStringLiteral("SELECT ACCOUNT_ID FROM SMS_USERACCOUNT WHERE USER_ID = 1")),
              QStringList{QStringLiteral("1")});
}

TEST_F(UserEditorTest, ClearingALimitWithCreditsUsedAsksAndYesSavesUnlimited)
{
    insertUser(2, QStringLiteral("alice"), QStringLiteral("x"), 10, 5);
    onNode(QStringLiteral("US"), QStringLiteral("2"));
    auto w = open(QStringLiteral("2"));
    EXPECT_EQ(w->txtCreditsAvailable->text(), QStringLiteral("10"));
    EXPECT_EQ(w->txtCreditsUsed->text(), QStringLiteral("5"));
    type(*w, "txtCreditsAvailable", QString());
    m_sink->enqueueResult(7);
    click(*w, "cmdOK");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CREDIT_LIMIT FROM SMS_USERS WHERE ID = 2")).toInt(), 10);
    m_sink->enqueueResult(6);
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(CREDIT_LIMIT, ':', CREDITS_USED) FROM SMS_USERS WHERE ID = 2")),
              QStringList{QStringLiteral("-1:0")});
}

TEST_F(UserEditorTest, TheCreditResetWritesAtOnceWithinTheLoadedLimit)
{
    insertUser(40000, QStringLiteral("alice"), QStringLiteral("x"), 5, 1);
    onNode(QStringLiteral("US"), QStringLiteral("40000"));
    auto w = open(QStringLiteral("40000"));
    const auto used = [this] { return scalar(QStringLiteral("SELECT CREDITS_USED FROM SMS_USERS WHERE ID = 40000")).toInt(); };
    type(*w, "txtCreditsReset", QStringLiteral("7"));
    click(*w, "cmdResetCredits");
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Credits cannot be reset above the credit limit."));
    EXPECT_EQ(used(), 1);
    type(*w, "txtCreditsReset", QStringLiteral("5"));
    m_sink->enqueueResult(6);
    click(*w, "cmdResetCredits");
    EXPECT_EQ(m_sink->lastCall().text, QStringLiteral("Are you sure to reset credits for the user?"));
    EXPECT_EQ(used(), 5);
    EXPECT_EQ(w->txtCreditsUsed->text(), QStringLiteral("5"));
    type(*w, "txtCreditsReset", QString());
    m_sink->enqueueResult(6);
    click(*w, "cmdResetCredits");
    EXPECT_EQ(used(), 0);
    EXPECT_TRUE(w->txtCreditsUsed->text().isEmpty());
    click(*w, "cmdCancel");
    EXPECT_EQ(used(), 0) << "the reset survives Cancel";
}

TEST_F(UserEditorTest, AFailingGrantRollsTheUserBack)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Tx', 'Transmitter')"));
    insertUser(2, QStringLiteral("alice"), QStringLiteral("x"));
    failGrantsOf(2);
    onNode(QStringLiteral("US"), QStringLiteral("2"));
    auto w = open(QStringLiteral("2"));
    type(*w, "txtFullName", QStringLiteral("Changed"));
    w->lvwAccountRights->topLevelItem(0)->setCheckState(0, Qt::Checked);
    click(*w, "cmdOK");
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Error occured while saving user data")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("SELECT FULLNAME FROM SMS_USERS WHERE ID = 2")).toString(),
              QStringLiteral("alice Full"));
    EXPECT_TRUE(console.calls.isEmpty());
}

TEST_F(UserEditorTest, NullColumnsLoadAsInitialValuesAndTheSaveKeepsWhatWasNotLoaded)
{
    db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, BIND_MODE) VALUES (1, 'Tx', 'Transmitter')"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN, CREDIT_LIMIT, SENDER_ADDRESS) "
                             "VALUES (2, 'alice', NULL, 'x', 1, NULL, 'ORV')"));
    db().exec(QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (2, 1)"));
    onNode(QStringLiteral("US"), QStringLiteral("2"));
    auto w = open(QStringLiteral("2"));
    EXPECT_TRUE(w->txtFullName->text().isEmpty());
    EXPECT_TRUE(w->txtCreditsAvailable->text().isEmpty()) << "a Null limit reads as unlimited";
    EXPECT_EQ(w->txtSenderAddress->text(), QStringLiteral("ORV"));
    EXPECT_EQ(checkedKeys(*w->lvwAccountRights), QStringList{QStringLiteral("AC1")});
    EXPECT_TRUE(logLines().contains(QStringLiteral(" SMS_USERS 2: FULLNAME is Null, the initial value is shown.")));
    type(*w, "txtFullName", QStringLiteral("Alice"));
    click(*w, "cmdOK");
    EXPECT_EQ(column(QStringLiteral("SELECT CONCAT(FULLNAME, SENDER_ADDRESS, CREDIT_LIMIT) FROM SMS_USERS WHERE ID = 2")),
              QStringList{QStringLiteral("AliceORV-1")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_USERACCOUNT WHERE USER_ID = 2")).toInt(), 1);
}
