#pragma once

#include "server/config/UserForm.h"
#include "server/config/ValidationResult.h"

#include <QString>

#include <functional>
#include <optional>

// The checks of the user editor's OK and of its credit reset. Pure: the name
// look-up and the questions come in as functions.
class UserValidator
{
public:
    struct Lookups {
        // A live user other than `except` whose upper-cased NAME equals the name.
        std::function<bool(const QString &upperName, std::optional<qint32> except)> nameInUse;
        // A Yes/No question with the question icon; true for Yes.
        std::function<bool(const QString &question)> ask;
    };

    // userId empty for a new user.
    UserValidator(const QString &userId, const QString &loadedUserName, Lookups lookups);

    // A stored password stays when an existing user's two boxes are left empty.
    bool keepsPassword(const UserForm &form) const;
    ValidationResult ValidateUserData(const UserForm &form) const;
    // The reset's checks before its question.
    static ValidationResult checkReset(const QString &resetText, qint32 loadedCreditLimit);

private:
    bool isNewUser() const { return m_userId.trimmed().isEmpty(); }

    QString m_userId;
    QString m_loadedUserName;
    Lookups m_lookups;
};
