#include "server/config/JobRepository.h"

#include "server/config/ConfigSql.h"
#include "server/config/JobEditorState.h"
#include "server/console/IBaseData.h"

std::optional<JobRepository::Job> JobRepository::load(qint32 id) const
{
    auto connection = ConfigSql::open(m_connectionString);
    DbResultSet rows = ConfigSql::query(
        *connection, QStringLiteral("SELECT NAME, TYPE, AUTOSTART, OUT_ACCOUNT_ID, SETTINGS FROM SMS_JOBS WHERE ID = ?"),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    rows.moveFirst();
    return Job{rows.text(QStringLiteral("NAME")), rows.toInt(QStringLiteral("TYPE")),
               rows.toInt(QStringLiteral("AUTOSTART")) != 0, rows.toInt(QStringLiteral("OUT_ACCOUNT_ID")),
               rows.text(QStringLiteral("SETTINGS"))};
}

QList<JobRepository::Account> JobRepository::sendingAccounts(IBaseData &data)
{
    DbResultSet rows = ConfigSql::consoleRows(data.GetAccountData());
    QList<Account> out;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        const QString mode = rows.text(QStringLiteral("BIND_MODE"));
        const QString upper = mode.trimmed().toUpper();
        if (upper != QLatin1String("TRANSMITTER") && upper != QLatin1String("TRANSCEIVER"))
            continue;
        out.append({QStringLiteral("AC") + rows.text(QStringLiteral("ID")),
                    rows.text(QStringLiteral("NAME")) + QStringLiteral(" (") + mode + u')'});
    }
    return out;
}

bool JobRepository::nameInUse(const QString &trimmedName) const
{
    auto connection = ConfigSql::open(m_connectionString);
    return !ConfigSql::query(*connection, QStringLiteral("SELECT ID FROM SMS_JOBS WHERE NAME = ?"), {trimmedName})
                .isEmpty();
}

JobRepository::Saved JobRepository::save(const JobEditorState &state) const
{
    const QStringList columns = {QStringLiteral("NAME"), QStringLiteral("TYPE"), QStringLiteral("AUTOSTART"),
                                 QStringLiteral("OUT_ACCOUNT_ID"), QStringLiteral("SETTINGS")};
    const QVariantList values = {state.jobName.trimmed(), qint32(state.typeValue()), qint32(state.autostart ? 1 : 0),
                                 ConfigSql::keyId(state.accountKey).value_or(0), state.settingsText()};
    auto connection = ConfigSql::open(m_connectionString);
    ConfigSql::Transaction transaction(*connection);
    qint32 id = 0;
    if (state.isNewJob()) {
        id = ConfigSql::insert(*connection, QStringLiteral("SMS_JOBS"), columns, values);
    } else {
        id = ConfigSql::requiredId(state.Job_id);
        ConfigSql::update(*connection, QStringLiteral("SMS_JOBS"), columns, values, id);
    }
    DbResultSet rows = ConfigSql::query(*connection, QStringLiteral("SELECT STATE FROM SMS_JOBS WHERE ID = ?"), {id});
    transaction.commit();
    rows.moveFirst();
    return {id, !rows.isEof() && rows.toInt(QStringLiteral("STATE")) == 1};
}
