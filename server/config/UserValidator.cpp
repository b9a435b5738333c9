#include "server/config/UserValidator.h"

#include "server/config/ConfigSql.h"
#include "util/TextReaders.h"

namespace {

ValidationResult fail(const char *message, const char *focus)
{
    return ValidationResult::failed(QString::fromLatin1(message), QString::fromLatin1(focus));
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

UserValidator::UserValidator(const QString &userId, const QString &loadedUserName, Lookups lookups)
    : m_userId(userId), m_loadedUserName(loadedUserName), m_lookups(std::move(lookups))
{
}

bool UserValidator::keepsPassword(const UserForm &form) const
{
    return !isNewUser() && form.txtPassword.trimmed().isEmpty() && form.txtConfirmPassword.trimmed().isEmpty();
}

ValidationResult UserValidator::ValidateUserData(const UserForm &f) const
{
    if (f.txtName.trimmed().isEmpty())
        return fail("Please enter the User name.", "txtName");
    if (f.txtName.contains(u' '))
        return fail("The User name contains invalid characters.", "txtName");
    if (!isAsciiLetter(f.txtName.at(0)))
        return fail("The User name should start with an alphabet.", "txtName");
    if (f.txtFullName.trimmed().isEmpty())
        return fail("Please enter the Full name of the user.", "txtFullName");
    if (!keepsPassword(f)) {
        if (f.txtPassword.trimmed().isEmpty())
            return fail("Please enter a password for the user.", "txtPassword");
        if (f.txtConfirmPassword.trimmed().isEmpty())
            return fail("Please confirm the password for the user.", "txtConfirmPassword");
        if (f.txtPassword != f.txtConfirmPassword)
            return fail("The password was not correctly confirmed. Please ensure that the password and confirmation "
                        "match exactly.",
                        "txtPassword");
    }
    const QString limit = f.txtCreditsAvailable.trimmed();
    if (!limit.isEmpty() && TextReaders::valLeading(limit) <= 0)
        return fail("Credit limit must be greater than zero.", "txtCreditsAvailable");
    if (TextReaders::valLeading(f.txtCreditsUsed) > 0 && limit.isEmpty()
        && !m_lookups.ask(QStringLiteral("Allowing unlimited credits would erase credit usage history for this user. "
                                         "Are you sure?")))
        return ValidationResult::failed(QString(), QStringLiteral("txtCreditsAvailable"));
    if (!f.txtSenderAddress.trimmed().isEmpty()) {
        const bool number = TextReaders::readsAsNumber(f.txtSenderAddress, true);
        if (number && f.txtSenderAddress.size() > 21)
            return fail("Numeric Sender Address can have maximum 21 characters.", "txtSenderAddress");
        if (!number && f.txtSenderAddress.size() > 11)
            return fail("Alphanumeric Sender Address can have maximum 11 characters.", "txtSenderAddress");
    }
    const QString name = f.txtName.trimmed();
    if (name == m_loadedUserName)
        return ValidationResult::passed();
    const std::optional<qint32> except = isNewUser() ? std::nullopt : ConfigSql::recordId(m_userId);
    if (m_lookups.nameInUse(name.toUpper(), except))
        return fail("An User with that name already exists. Please use a different user name.", "txtName");
    return ValidationResult::passed();
}

ValidationResult UserValidator::checkReset(const QString &resetText, qint32 loadedCreditLimit)
{
    const double value = TextReaders::valLeading(resetText);
    if (value < 0)
        return ValidationResult::failed(QStringLiteral("Credits cannot be reset below zero."));
    if (value > loadedCreditLimit)
        return ValidationResult::failed(QStringLiteral("Credits cannot be reset above the credit limit."));
    return ValidationResult::passed();
}
