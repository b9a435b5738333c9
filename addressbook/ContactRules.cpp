#include "addressbook/ContactRules.h"

#include "common/MobileNumber.h"
#include "util/clsUtility.h"

#include <QRegularExpression>

std::optional<ContactRules::Failure> ContactRules::check(const ContactRecord &contact)
{
    if (contact.firstName.trimmed().isEmpty())
        return Failure{Field::FirstName, FirstNameMissing};
    if (!MobileNumber::isStorable(contact.mobileNo.trimmed()))
        return Failure{Field::MobileNo, MobileNoInvalid};
    static const QRegularExpression countryCode(QStringLiteral("^\\+?[0-9]+$"));
    const QString code = contact.countryCode.trimmed();
    if (!code.isEmpty() && (code.size() > MaxCountryCodeLength || !countryCode.match(code).hasMatch()))
        return Failure{Field::CountryCode, CountryCodeInvalid};
    const QString email = contact.email.trimmed();
    if (!email.isEmpty() && !clsUtility().ValidateEmail(email))
        return Failure{Field::Email, EmailInvalid};
    return std::nullopt;
}

std::optional<QString> ContactRules::checkName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return NameMissing;
    if (trimmed.size() > MaxNameLength)
        return NameTooLong;
    return std::nullopt;
}
