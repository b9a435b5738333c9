#pragma once

#include <QString>

// The console login: the live user of the typed name (case-insensitive,
// trimmed), the password against the stored hash (or the older form, which
// is then replaced by a hash), and console access (Admin 1, Disabled 0).
// Sets LoggedIn, CurrentUserID and CurrentUserFullName on success.
class LoginCheck
{
public:
    enum class Outcome {
        LoggedIn,
        NoUserName,    // "Please enter the User Name."
        NoPassword,    // "Please enter the Password."
        InvalidUser,   // "Invalid User Name."
        InvalidPassword, // "Invalid Password."
        NoAccess,      // "You do not have access to the Server Management Console."
        Error,         // database error: block written, nobody admitted
    };

    // The check of the OK button. Shows the Outcome's box itself.
    static Outcome check(const QString &userName, const QString &password);

    static QString messageOf(Outcome outcome);
    static int styleOf(Outcome outcome);
};
