#pragma once

#include "addressbook/ContactRecord.h"

#include <QString>

#include <optional>

// The checks of what the address book writes: a contact before it is saved,
// and the names of folders and groups.
class ContactRules
{
public:
    enum class Field { FirstName, MobileNo, CountryCode, Email };

    struct Failure {
        Field field;
        QString message;
    };

    static constexpr int MaxNameLength = 50;
    static constexpr int MaxCountryCodeLength = 10;

    static inline const QString FirstNameMissing = QStringLiteral("Please enter the first name of the contact.");
    static inline const QString MobileNoInvalid =
        QStringLiteral("Please enter a mobile number of 1 to 20 digits.");
    static inline const QString CountryCodeInvalid =
        QStringLiteral("The country code may hold an optional \"+\" and digits only, at most 10 characters.");
    static inline const QString EmailInvalid = QStringLiteral("Please enter a valid e-mail address or leave it empty.");
    static inline const QString NameMissing = QStringLiteral("Please enter a name.");
    static inline const QString NameTooLong = QStringLiteral("The name may have at most 50 characters.");

    // The first failing check, in the order the editor applies them.
    static std::optional<Failure> check(const ContactRecord &contact);
    // A folder's or group's name, as it will be stored (trimmed).
    static std::optional<QString> checkName(const QString &name);
};
