#include "server/config/KeywordProcessorRepository.h"

#include "platform/db/DbResultSet.h"
#include "server/config/ConfigSql.h"
#include "server/console/IBaseData.h"
#include "server/runtime/Service.h"

KeywordProcessorRepository::KeywordProcessorRepository(IBaseData &data, const QString &connectionString)
    : m_data(data), m_connectionString(connectionString)
{
}

KeywordProcessorForm::Partition KeywordProcessorRepository::accounts() const
{
    return KeywordProcessorForm::LoadAccounts(ConfigSql::consoleRows(m_data.GetAccountData()));
}

KeywordProcessorRepository::Loaded KeywordProcessorRepository::load(const QString &serviceId) const
{
    Loaded loaded;
    const std::optional<qint32> id = ConfigSql::recordId(serviceId);
    if (!id) {
        Service::LogLine(QStringLiteral(" SMS_SERVICE: the id '%1' is no record id.").arg(serviceId));
        return loaded;
    }
    const DbResultSet row = ConfigSql::consoleRows(m_data.GetServiceData(*id));
    if (row.isEof())
        return loaded;
    loaded.found = true;
    KeywordProcessorForm &f = loaded.form;
    f.txtServiceName = row.text(QStringLiteral("NAME"));
    loaded.LoadedType = row.text(QStringLiteral("TYPE"));
    if (loaded.LoadedType == QStringLiteral("I")) {
        f.txtLocation = row.text(QStringLiteral("Installpath"));
        f.txtProgId = row.text(QStringLiteral("ProgId"));
    }
    f.replyId = row.toInt(QStringLiteral("OUT_ACCOUNT_ID"));
    const auto flag = [&](const char *column, bool initial) {
        const QString name = QString::fromLatin1(column);
        if (!row.isNull(name))
            return row.toInt(name) != 0;
        Service::LogLine(QStringLiteral(" SMS_SERVICE %1: %2 is Null, the initial value is shown.").arg(*id).arg(name));
        return initial;
    };
    f.chkDisabled = flag("Disabled", false);
    f.chkActivateLog = flag("Logging", true);
    loaded.LoadedDisabled = f.chkDisabled ? 1 : 0;
    loaded.LoadedName = f.txtServiceName;

    auto connection = ConfigSql::open(m_connectionString);
    DbResultSet commands =
        ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?"), {*id});
    for (commands.moveFirst(); !commands.isEof(); commands.moveNext())
        f.keywords << commands.text(QStringLiteral("COMMAND"));
    DbResultSet links =
        ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?"), {*id});
    for (links.moveFirst(); !links.isEof(); links.moveNext())
        f.acceptingIds << links.toInt(QStringLiteral("ACCOUNT_ID"));
    return loaded;
}

std::optional<QString> KeywordProcessorRepository::CommandDefined(const QString &keyword, const QString &serviceId) const
{
    auto connection = ConfigSql::open(m_connectionString);
    const DbResultSet rows = ConfigSql::query(
        *connection,
        QStringLiteral("SELECT * FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID IN (SELECT ID FROM SMS_SERVICE WHERE "
                       "DELETED = 0) AND COMMAND = ?"),
        {keyword.trimmed().toUpper()});
    if (rows.isEof())
        return std::nullopt;
    const QString owner = rows.text(QStringLiteral("SERVICE_ID"));
    if (!serviceId.trimmed().isEmpty() && owner == serviceId.trimmed())
        return std::nullopt;
    const DbResultSet named =
        ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_SERVICE WHERE ID = ?"), {owner.toInt()});
    return named.text(QStringLiteral("NAME"));
}

bool KeywordProcessorRepository::nameInUse(const QString &trimmedName) const
{
    auto connection = ConfigSql::open(m_connectionString);
    return !ConfigSql::query(*connection, QStringLiteral("SELECT * FROM SMS_SERVICE WHERE DELETED = 0 AND NAME = ?"),
                             {trimmedName})
                .isEmpty();
}

qint32 KeywordProcessorRepository::save(const KeywordProcessorForm &f, const QString &serviceId, bool forceDisable) const
{
    const QStringList names{QStringLiteral("NAME"),       QStringLiteral("TYPE"),     QStringLiteral("Installpath"),
                            QStringLiteral("ProgId"),     QStringLiteral("OUT_ACCOUNT_ID"), QStringLiteral("Disabled"),
                            QStringLiteral("Startmode"),  QStringLiteral("Logging")};
    const QVariantList values{f.txtServiceName,
                              QStringLiteral("I"),
                              f.txtLocation,
                              f.txtProgId,
                              f.replyId,
                              (forceDisable || f.chkDisabled) ? 1 : 0,
                              QStringLiteral("M"),
                              f.chkActivateLog ? 1 : 0};
    auto connection = ConfigSql::open(m_connectionString);
    ConfigSql::Transaction transaction(*connection);
    qint32 id = 0;
    if (serviceId.trimmed().isEmpty()) {
        id = ConfigSql::insert(*connection, QStringLiteral("SMS_SERVICE"), names, values);
    } else {
        id = ConfigSql::requiredId(serviceId);
        ConfigSql::update(*connection, QStringLiteral("SMS_SERVICE"), names, values, id);
    }
    ConfigSql::execute(*connection, QStringLiteral("DELETE FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?"), {id});
    for (const QString &keyword : f.keywords)
        ConfigSql::execute(*connection, QStringLiteral("INSERT INTO SMS_SERVICECOMMANDS (SERVICE_ID, COMMAND) VALUES (?, ?)"),
                           {id, keyword});
    ConfigSql::execute(*connection, QStringLiteral("DELETE FROM SMS_SERVICEACCOUNT WHERE SERVICE_ID = ?"), {id});
    for (qint32 account : f.acceptingIds)
        ConfigSql::execute(*connection,
                           QStringLiteral("INSERT INTO SMS_SERVICEACCOUNT (SERVICE_ID, ACCOUNT_ID) VALUES (?, ?)"),
                           {id, account});
    transaction.commit();
    return id;
}

void KeywordProcessorRepository::disable(const QString &serviceId) const
{
    auto connection = ConfigSql::open(m_connectionString);
    ConfigSql::execute(*connection, QStringLiteral("UPDATE SMS_SERVICE SET DISABLED = 1 WHERE ID = ?"),
                       {ConfigSql::requiredId(serviceId)});
}
