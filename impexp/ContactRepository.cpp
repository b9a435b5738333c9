#include "impexp/ContactRepository.h"

#include "impexp/ImportRowBuilder.h"
#include "platform/db/DbConnection.h"

namespace impexp {

ContactRepository::ContactRepository(DbConnection &connection)
    : m_connection(connection), m_contactInsert(connection), m_memberInsert(connection)
{
}

bool ContactRepository::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool ContactRepository::prepare()
{
    if (!m_contactInsert.prepare(QStringLiteral("SMS_ABCONTACTS"), ImportRowBuilder::columns(), QStringLiteral("ID"),
                                 QStringLiteral("SEQ_SMS_ABCONTACTS")))
        return fail(m_contactInsert.lastError());
    if (!m_memberInsert.prepare(
            QStringLiteral(" INSERT INTO SMS_ABGROUPMAPS (GROUP_ID,CONTACT_ID,CONTACT_TYPE) VALUES(?,?,'S') ")))
        return fail(m_memberInsert.lastError());
    return true;
}

std::optional<qint32> ContactRepository::groupFolder(qint32 groupId)
{
    const std::optional<DbResultSet> rows =
        m_connection.query(QStringLiteral("SELECT FOLDER_ID FROM SMS_ABGROUPS WHERE ID = ?"), {groupId});
    if (!rows) {
        fail(m_connection.lastError());
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        fail(QStringLiteral("No current record."));
        return std::nullopt;
    }
    return qint32(rows->toInt(QStringLiteral("FOLDER_ID")));
}

bool ContactRepository::store(const QVariantList &contact, std::optional<qint32> groupId)
{
    if (!m_connection.beginTransaction())
        return fail(m_connection.lastError());
    const std::optional<qint64> id = m_contactInsert.execute(contact);
    bool stored = id.has_value();
    QString error = stored ? QString() : m_contactInsert.lastError();
    if (stored && groupId) {
        stored = m_memberInsert.execute({*groupId, QString::number(*id)});
        if (!stored)
            error = m_memberInsert.lastError();
    }
    if (stored && m_connection.commit())
        return true;
    if (stored)
        error = m_connection.lastError();
    m_connection.rollback();
    return fail(error);
}

} // namespace impexp
