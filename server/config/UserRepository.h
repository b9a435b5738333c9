#pragma once

#include "server/config/GrantLists.h"
#include "server/config/UserForm.h"

#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class IBaseData;

// SMS_USERS and the user's grants for the user editor. The stored password
// is never read back: a save writes a new hash only when one was typed.
// Failures throw ErrorException.
class UserRepository
{
public:
    struct Loaded {
        bool found = false;
        UserForm form;          // no password
        QString loadedUserName;
        qint32 loadedCreditLimit = 0; // 0 when unlimited
        bool unlimited = true;
    };

    UserRepository(IBaseData &data, const QString &connectionString);

    Loaded load(const QString &userId) const;
    QList<GrantLists::Item> accounts() const;
    QStringList accountMarks(qint32 userId) const;
    bool nameInUse(const QString &upperName, std::optional<qint32> except) const;

    // The row (inserted when userId is empty) and its grants in one
    // transaction; keepPassword leaves PASSWORD as stored. The user's id.
    qint32 save(const UserForm &form, const QString &userId, bool keepPassword) const;

    // The credit reset's command, on a connection of its own.
    void prepareReset();
    void resetCredits(double creditsUsed, qint32 userId);

private:
    IBaseData &m_data;
    QString m_connectionString;
    std::unique_ptr<DbConnection> m_resetConnection;
    std::unique_ptr<DbCommand> m_resetCommand;
};
