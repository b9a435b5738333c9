#include "server/config/UserValidator.h"

#include <gtest/gtest.h>

namespace {

struct Probe {
    QStringList livingNames; // upper-cased, other users
    bool answer = true;
    QStringList lookedUp;
    QStringList asked;

    UserValidator validator(const QString &userId = QString(), const QString &loadedName = QString())
    {
        return UserValidator(userId, loadedName,
                             {[this](const QString &name, std::optional<qint32> except) {
                                  lookedUp << name + (except ? QStringLiteral(" except %1").arg(*except) : QString());
                                  return livingNames.contains(name);
                              },
                              [this](const QString &q) {
                                  asked << q;
                                  return answer;
                              }});
    }
};

UserForm user()
{
    UserForm f;
    f.txtName = QStringLiteral("alice");
    f.txtFullName = QStringLiteral("Alice A");
    f.txtPassword = f.txtConfirmPassword = QStringLiteral("secret");
    return f;
}

template <class F>
UserForm with(F change)
{
    UserForm f = user();
    change(f);
    return f;
}

} // namespace

TEST(UserValidator, ChecksInOrder)
{
    struct Case {
        const char *what;
        UserForm form;
        QString message;
        QString focus;
    };
    const QList<Case> cases{
        {"blank name", with([](auto &x) { x.txtName = "  "; }), "Please enter the User name.", "txtName"},
        {"leading blank", with([](auto &x) { x.txtName = " alice"; }), "The User name contains invalid characters.",
         "txtName"},
        {"two words", with([](auto &x) { x.txtName = "al ice"; }), "The User name contains invalid characters.",
         "txtName"},
        {"digit first", with([](auto &x) { x.txtName = "1alice"; }), "The User name should start with an alphabet.",
         "txtName"},
        {"accented first", with([](auto &x) { x.txtName = QStringLiteral("\u00e9lise"); }),
         "The User name should start with an alphabet.", "txtName"},
        {"no full name", with([](auto &x) { x.txtFullName = " "; }), "Please enter the Full name of the user.",
         "txtFullName"},
        {"no password", with([](auto &x) { x.txtPassword = ""; }), "Please enter a password for the user.",
         "txtPassword"},
        {"no confirmation", with([](auto &x) { x.txtConfirmPassword = " "; }),
         "Please confirm the password for the user.", "txtConfirmPassword"},
        {"trailing blank only in one", with([](auto &x) { x.txtPassword = "secret "; }),
         "The password was not correctly confirmed. Please ensure that the password and confirmation match exactly.",
         "txtPassword"},
        {"same trailing blank", with([](auto &x) { x.txtPassword = x.txtConfirmPassword = "secret "; }), "", ""},
        {"limit 0", with([](auto &x) { x.txtCreditsAvailable = "0"; }), "Credit limit must be greater than zero.",
         "txtCreditsAvailable"},
        {"limit 5", with([](auto &x) { x.txtCreditsAvailable = "5"; }), "", ""},
        {"sender of 20 digits", with([](auto &x) { x.txtSenderAddress = "12345678901234567890"; }), "", ""},
        {"sender of 21 digits", with([](auto &x) { x.txtSenderAddress = "123456789012345678901"; }), "", ""},
        {"sender of 22 digits", with([](auto &x) { x.txtSenderAddress = "1234567890123456789012"; }),
         "Numeric Sender Address can have maximum 21 characters.", "txtSenderAddress"},
        {"sender of 12 letters", with([](auto &x) { x.txtSenderAddress = "ABCDEFGHIJKL"; }),
         "Alphanumeric Sender Address can have maximum 11 characters.", "txtSenderAddress"},
    };
    for (const Case &c : cases) {
        Probe probe;
        const ValidationResult r = probe.validator().ValidateUserData(c.form);
        EXPECT_EQ(r.ok, c.message.isEmpty()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }
}

TEST(UserValidator, AnExistingUsersEmptyPasswordBoxesKeepTheStoredOne)
{
    Probe probe;
    UserForm f = user();
    f.txtPassword = f.txtConfirmPassword = QString();
    EXPECT_TRUE(probe.validator(QStringLiteral("3"), QStringLiteral("alice")).ValidateUserData(f).ok);
    EXPECT_TRUE(probe.validator(QStringLiteral("3"), QStringLiteral("alice")).keepsPassword(f));
    EXPECT_EQ(probe.validator().ValidateUserData(f).message, QStringLiteral("Please enter a password for the user."));
    f.txtPassword = QStringLiteral("new");
    EXPECT_EQ(probe.validator(QStringLiteral("3"), QStringLiteral("alice")).ValidateUserData(f).message,
              QStringLiteral("Please confirm the password for the user."));
}

TEST(UserValidator, ClearingALimitWithCreditsUsedAsks)
{
    UserForm f = user();
    f.txtCreditsUsed = QStringLiteral("5");
    Probe no;
    no.answer = false;
    ValidationResult r = no.validator(QStringLiteral("3"), QStringLiteral("alice")).ValidateUserData(f);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.focus, QStringLiteral("txtCreditsAvailable"));
    EXPECT_EQ(no.asked, QStringList{QStringLiteral(
                            "Allowing unlimited credits would erase credit usage history for this user. Are you sure?")});
    Probe yes;
    EXPECT_TRUE(yes.validator(QStringLiteral("3"), QStringLiteral("alice")).ValidateUserData(f).ok);
    f.txtCreditsUsed = QStringLiteral("0");
    Probe none;
    EXPECT_TRUE(none.validator(QStringLiteral("3"), QStringLiteral("alice")).ValidateUserData(f).ok);
    EXPECT_TRUE(none.asked.isEmpty());
}

TEST(UserValidator, TheNameLookUpLeavesOutTheOwnRowAndRunsOnlyForANewName)
{
    Probe probe;
    probe.livingNames = {QStringLiteral("BOB")};
    UserForm f = user();
    EXPECT_TRUE(probe.validator(QStringLiteral("40000"), QStringLiteral("alice")).ValidateUserData(f).ok);
    EXPECT_TRUE(probe.lookedUp.isEmpty());
    f.txtName = QStringLiteral("Bob");
    const ValidationResult r = probe.validator(QStringLiteral("40000"), QStringLiteral("alice")).ValidateUserData(f);
    EXPECT_EQ(r.message, QStringLiteral("An User with that name already exists. Please use a different user name."));
    EXPECT_EQ(r.focus, QStringLiteral("txtName"));
    EXPECT_EQ(probe.lookedUp, QStringList{QStringLiteral("BOB except 40000")});
    probe.lookedUp.clear();
    EXPECT_FALSE(probe.validator().ValidateUserData(f).ok);
    EXPECT_EQ(probe.lookedUp, QStringList{QStringLiteral("BOB")});
}

TEST(UserValidator, TheResetStaysWithinZeroAndTheLoadedLimit)
{
    EXPECT_EQ(UserValidator::checkReset(QStringLiteral("7"), 5).message,
              QStringLiteral("Credits cannot be reset above the credit limit."));
    EXPECT_EQ(UserValidator::checkReset(QStringLiteral("-1"), 5).message,
              QStringLiteral("Credits cannot be reset below zero."));
    EXPECT_TRUE(UserValidator::checkReset(QStringLiteral("5"), 5).ok);
    EXPECT_TRUE(UserValidator::checkReset(QString(), 5).ok);
}
