#pragma once

#include "platform/db/DbCommand.h"
#include "platform/db/DbInsertCommand.h"

#include <QString>
#include <QVariantList>

#include <optional>

class DbConnection;

namespace impexp {

// The statements of an import run on the target's database: the contact
// insert and the group member insert, prepared once per run.
class ContactRepository
{
public:
    explicit ContactRepository(DbConnection &connection);

    bool prepare();
    // The folder a group draws on; nullopt when there is no such group or it
    // cannot be read (lastError says which).
    std::optional<qint32> groupFolder(qint32 groupId);
    // Stores one contact and, for a group, its membership, in one
    // transaction: after a failure nothing of the row stays.
    bool store(const QVariantList &contact, std::optional<qint32> groupId);

    QString lastError() const { return m_error; }

private:
    bool fail(const QString &error);

    DbConnection &m_connection;
    DbInsertCommand m_contactInsert;
    DbCommand m_memberInsert;
    QString m_error;
};

} // namespace impexp
