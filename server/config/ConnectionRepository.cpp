#include "server/config/ConnectionRepository.h"

#include "common/ErrorRecord.h"
#include "server/config/ConfigSql.h"
#include "server/config/ConnectionRecord.h"
#include "server/console/IBaseData.h"
#include "server/runtime/Service.h"

ConnectionRepository::ConnectionRepository(IBaseData &data, const QString &connectionString, qint32 systemUserId)
    : m_data(data), m_connectionString(connectionString), m_systemUserId(systemUserId)
{
}

ConnectionRepository::Loaded ConnectionRepository::load(const QString &accountId) const
{
    Loaded loaded;
    const std::optional<qint32> id = ConfigSql::recordId(accountId);
    if (!id) {
        Service::LogLine(QStringLiteral(" SMS_ACCOUNT: the id '%1' is no record id.").arg(accountId));
        return loaded;
    }
    DbResultSet row = ConfigSql::consoleRows(m_data.GetAccountData(*id));
    if (row.isEof())
        return loaded;
    loaded.found = true;
    loaded.form = ConnectionRecord::fromRow(row);
    loaded.loadedName = loaded.form.txtName;
    loaded.state = row.toInt(QStringLiteral("STATE"));
    return loaded;
}

QList<GrantLists::Item> ConnectionRepository::users() const
{
    return GrantLists::offeredUsers(ConfigSql::consoleRows(m_data.GetUserData()), m_systemUserId);
}

QStringList ConnectionRepository::userMarks(qint32 accountId) const
{
    auto connection = ConfigSql::open(m_connectionString);
    return GrantLists::userMarks(*connection, accountId, m_systemUserId);
}

bool ConnectionRepository::nameInUse(const QString &upperName) const
{
    auto connection = ConfigSql::open(m_connectionString);
    return !ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE DELETED = 0 AND UPPER(NAME) = ?"),
                             {upperName})
                .isEmpty();
}

QList<ConnectionValidator::PortUse> ConnectionRepository::gsmPorts() const
{
    auto connection = ConfigSql::open(m_connectionString);
    DbResultSet rows =
        ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_ACCOUNT WHERE TYPE = 'P' AND DELETED = 0"));
    QList<ConnectionValidator::PortUse> uses;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        uses.append({rows.text(QStringLiteral("ID")), rows.text(QStringLiteral("PORTNAME"))});
    return uses;
}

ConnectionRepository::Saved ConnectionRepository::save(const ConnectionForm &form, const QString &accountId,
                                                       const QList<qint32> &grantedUsers) const
{
    const ConnectionRecord::Columns columns = ConnectionRecord::columns(form);
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : columns) {
        names << name;
        values << value;
    }

    auto connection = ConfigSql::open(m_connectionString);
    ConfigSql::Transaction transaction(*connection);
    Saved saved;
    if (accountId.trimmed().isEmpty()) {
        saved.id = ConfigSql::insert(*connection, QStringLiteral("SMS_ACCOUNT"), names, values);
    } else {
        saved.id = ConfigSql::requiredId(accountId);
        const DbResultSet row =
            ConfigSql::query(*connection, QStringLiteral("SELECT STATE FROM SMS_ACCOUNT WHERE ID = ?"), {saved.id});
        saved.wasRunning = !row.isEof() && row.toInt(QStringLiteral("STATE")) == 1;
        ConfigSql::update(*connection, QStringLiteral("SMS_ACCOUNT"), names, values, saved.id);
    }
    GrantLists::rewriteConnectionGrants(*connection, saved.id, m_systemUserId, grantedUsers);
    transaction.commit();
    return saved;
}
