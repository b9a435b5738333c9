#pragma once

#include "server/config/ConnectionForm.h"
#include "server/config/ConnectionValidator.h"
#include "server/config/GrantLists.h"

#include <QList>
#include <QString>
#include <QStringList>

class IBaseData;

// SMS_ACCOUNT and its grants for the connection editor. Reads go through the
// console's data object where the editor reads through it, the rest through
// connections of their own; failures throw ErrorException.
class ConnectionRepository
{
public:
    struct Loaded {
        bool found = false;
        ConnectionForm form;
        QString loadedName;
        int state = 0;
    };
    struct Saved {
        qint32 id = 0;
        bool wasRunning = false;
    };

    ConnectionRepository(IBaseData &data, const QString &connectionString, qint32 systemUserId);

    // The live row of the id; not found (logged) for an id that is no whole number.
    Loaded load(const QString &accountId) const;
    QList<GrantLists::Item> users() const;
    QStringList userMarks(qint32 accountId) const;

    bool nameInUse(const QString &upperName) const;
    QList<ConnectionValidator::PortUse> gsmPorts() const;

    // The row (inserted when accountId is empty) and its grants, in one
    // transaction.
    Saved save(const ConnectionForm &form, const QString &accountId, const QList<qint32> &grantedUsers) const;

private:
    IBaseData &m_data;
    QString m_connectionString;
    qint32 m_systemUserId;
};
