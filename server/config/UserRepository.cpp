#include "server/config/UserRepository.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbResultSet.h"
#include "server/config/ConfigSql.h"
#include "server/console/IBaseData.h"
#include "server/runtime/Service.h"
#include "server/runtime/UserPassword.h"
#include "util/TextReaders.h"

namespace {

// The column's text; a Null keeps the initial value and is logged.
QString keep(const DbResultSet &row, const char *column, const QString &initial = QString())
{
    const QString name = QString::fromLatin1(column);
    if (!row.isNull(name))
        return row.text(name);
    Service::LogLine(QStringLiteral(" SMS_USERS %1: %2 is Null, the initial value is shown.")
                         .arg(row.text(QStringLiteral("ID")), name));
    return initial;
}

} // namespace

UserRepository::UserRepository(IBaseData &data, const QString &connectionString)
    : m_data(data), m_connectionString(connectionString)
{
}

UserRepository::Loaded UserRepository::load(const QString &userId) const
{
    Loaded loaded;
    const std::optional<qint32> id = ConfigSql::recordId(userId);
    if (!id) {
        Service::LogLine(QStringLiteral(" SMS_USERS: the id '%1' is no record id.").arg(userId));
        return loaded;
    }
    DbResultSet row = ConfigSql::consoleRows(m_data.GetUserData(*id));
    if (row.isEof())
        return loaded;
    loaded.found = true;
    UserForm &f = loaded.form;
    f.txtName = keep(row, "NAME");
    f.txtFullName = keep(row, "FULLNAME");
    f.chkLoginDisabled = row.toInt(QStringLiteral("Disabled")) == 1;
    f.chkAdministrator = row.toInt(QStringLiteral("Admin")) == 1;
    loaded.loadedUserName = f.txtName;
    const QString limit = keep(row, "CREDIT_LIMIT", QStringLiteral("-1"));
    loaded.unlimited = TextReaders::valLeading(limit) == -1;
    if (!loaded.unlimited) {
        f.txtCreditsAvailable = limit;
        loaded.loadedCreditLimit = qint32(TextReaders::valLeading(limit));
        f.txtCreditsUsed = keep(row, "CREDITS_USED");
    }
    f.txtSenderAddress = row.text(QStringLiteral("SENDER_ADDRESS"));
    f.chkSenderAddrOverride = row.text(QStringLiteral("SENDER_ADDRESS_OVERRIDE")) == QStringLiteral("Y");
    return loaded;
}

QList<GrantLists::Item> UserRepository::accounts() const
{
    return GrantLists::offeredAccounts(ConfigSql::consoleRows(m_data.GetAccountData()));
}

QStringList UserRepository::accountMarks(qint32 userId) const
{
    auto connection = ConfigSql::open(m_connectionString);
    return GrantLists::accountMarks(*connection, userId);
}

bool UserRepository::nameInUse(const QString &upperName, std::optional<qint32> except) const
{
    auto connection = ConfigSql::open(m_connectionString);
    const QString sql = QStringLiteral("SELECT * FROM SMS_USERS WHERE DELETED = 0 AND UPPER(NAME) = ?");
    const DbResultSet rows = except ? ConfigSql::query(*connection, sql + QStringLiteral(" AND ID <> ?"),
                                                       {upperName, *except})
                                    : ConfigSql::query(*connection, sql, {upperName});
    return !rows.isEmpty();
}

qint32 UserRepository::save(const UserForm &f, const QString &userId, bool keepPassword) const
{
    QStringList names{QStringLiteral("NAME"), QStringLiteral("FULLNAME")};
    QVariantList values{f.txtName.trimmed(), f.txtFullName.trimmed()};
    if (!keepPassword) {
        names << QStringLiteral("PASSWORD");
        values << UserPassword::hash(f.txtPassword);
    }
    names << QStringLiteral("Admin") << QStringLiteral("Disabled");
    values << (f.chkAdministrator ? 1 : 0) << (f.chkLoginDisabled ? 1 : 0);
    const QString limit = f.txtCreditsAvailable.trimmed();
    if (limit.isEmpty()) {
        names << QStringLiteral("CREDIT_LIMIT") << QStringLiteral("CREDITS_USED");
        values << -1.0 << 0.0;
    } else {
        names << QStringLiteral("CREDIT_LIMIT");
        values << TextReaders::valLeading(limit);
    }
    names << QStringLiteral("SENDER_ADDRESS") << QStringLiteral("SENDER_ADDRESS_OVERRIDE");
    values << f.txtSenderAddress.trimmed() << (f.chkSenderAddrOverride ? QStringLiteral("Y") : QStringLiteral("N"));

    auto connection = ConfigSql::open(m_connectionString);
    ConfigSql::Transaction transaction(*connection);
    qint32 id = 0;
    if (userId.trimmed().isEmpty()) {
        id = ConfigSql::insert(*connection, QStringLiteral("SMS_USERS"), names, values);
    } else {
        id = ConfigSql::requiredId(userId);
        ConfigSql::update(*connection, QStringLiteral("SMS_USERS"), names, values, id);
    }
    GrantLists::rewriteUserGrants(*connection, id, f.grantedAccounts);
    transaction.commit();
    return id;
}

void UserRepository::prepareReset()
{
    m_resetConnection = ConfigSql::open(m_connectionString);
    m_resetCommand = std::make_unique<DbCommand>(*m_resetConnection);
    if (!m_resetCommand->prepare(QStringLiteral("UPDATE SMS_USERS SET CREDITS_USED = ? WHERE ID =?")))
        throw ErrorException(-2147217900, m_resetCommand->lastError(), QStringLiteral("Prepare_Command"));
}

void UserRepository::resetCredits(double creditsUsed, qint32 userId)
{
    if (!m_resetCommand || !m_resetCommand->isPrepared())
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("cmdResetCredits"));
    if (!m_resetCommand->execute({creditsUsed, userId}))
        throw ErrorException(-2147217900, m_resetCommand->lastError(), QStringLiteral("cmdResetCredits"));
}
