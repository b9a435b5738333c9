#include "server/config/ProcessorWindowModel.h"

#include "platform/db/DbResultSet.h"
#include "server/config/ConfigSql.h"
#include "server/runtime/Service.h"

#include <QHash>

namespace {

const QString CrLf = QStringLiteral("\r\n");

QList<qint32> idsBetween(const QString &data, const QString &tag)
{
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    const qsizetype start = data.indexOf(open);
    const qsizetype end = data.indexOf(close);
    if (start < 0 || end < start)
        return {};
    QList<qint32> ids;
    const QString list = data.mid(start + open.size(), end - start - open.size()).trimmed();
    if (list.isEmpty())
        return ids;
    for (const QString &part : list.split(u',')) {
        if (const std::optional<qint32> id = ConfigSql::recordId(part))
            ids << *id;
        else
            Service::LogLine(QStringLiteral(" Message processor data: '%1' in %2 is no id.").arg(part, tag));
    }
    return ids;
}

DbResultSet byIds(DbConnection &connection, const QString &table, const QList<qint32> &ids)
{
    QStringList marks;
    QVariantList values;
    for (qint32 id : ids) {
        marks << QStringLiteral("?");
        values << id;
    }
    return ConfigSql::query(connection,
                            QStringLiteral("SELECT * FROM %1 WHERE ID IN (%2)").arg(table, marks.join(QStringLiteral(", "))),
                            values);
}

QString yesNo(const DbResultSet &row, const char *column)
{
    return row.toInt(QString::fromLatin1(column)) == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString enabled(const DbResultSet &row)
{
    return row.toInt(QStringLiteral("Disabled")) == 1 ? QStringLiteral("Disabled") : QStringLiteral("Enabled");
}

} // namespace

ProcessorWindowModel::ActiveIds ProcessorWindowModel::parse(const QString &getData)
{
    ActiveIds ids;
    if (getData.trimmed().isEmpty())
        return ids;
    ids.accounts = idsBetween(getData, QStringLiteral("ACCOUNTS"));
    ids.users = idsBetween(getData, QStringLiteral("USERS"));
    ids.services = idsBetween(getData, QStringLiteral("SERVICES"));
    ids.rules = idsBetween(getData, QStringLiteral("RULES"));
    return ids;
}

QList<ProcessorWindowModel::Row> ProcessorWindowModel::rows(DbConnection &connection, const QString &kind,
                                                            const QList<qint32> &ids)
{
    QList<Row> out;
    if (ids.isEmpty())
        return out;
    static const QHash<QString, QString> tables{{QStringLiteral("AC"), QStringLiteral("SMS_ACCOUNT")},
                                                {QStringLiteral("US"), QStringLiteral("SMS_USERS")},
                                                {QStringLiteral("SV"), QStringLiteral("SMS_SERVICE")},
                                                {QStringLiteral("RU"), QStringLiteral("SMS_RULES")}};
    DbResultSet r = byIds(connection, tables.value(kind), ids);
    for (r.moveFirst(); !r.isEof(); r.moveNext()) {
        Row row{kind + r.text(QStringLiteral("ID")), {r.text(QStringLiteral("NAME"))}, false};
        if (kind == QStringLiteral("AC")) {
            static const QHash<QString, QString> types{
                {QStringLiteral("P"), QStringLiteral("GSM")}, {QStringLiteral("S"), QStringLiteral("SMPP")},
                {QStringLiteral("H"), QStringLiteral("HTTP")}};
            static const QHash<QString, QString> states{{QStringLiteral("0"), QStringLiteral("Stopped")},
                                                        {QStringLiteral("1"), QStringLiteral("Running")},
                                                        {QStringLiteral("2"), QStringLiteral("Error")}};
            row.texts << types.value(r.text(QStringLiteral("TYPE"))) << states.value(r.text(QStringLiteral("STATE")));
            row.bold = r.toInt(QStringLiteral("DEFAULTAC")) == 1;
        } else if (kind == QStringLiteral("US")) {
            row.texts << r.text(QStringLiteral("FULLNAME")) << yesNo(r, "Admin") << enabled(r);
        } else if (kind == QStringLiteral("SV")) {
            row.texts << r.text(QStringLiteral("ProgId")) << enabled(r);
        } else {
            row.texts << r.text(QStringLiteral("PRIORITY")) << yesNo(r, "ACTIVE");
        }
        out << row;
    }
    return out;
}

QString ProcessorWindowModel::describeServices(DbConnection &connection, const QList<qint32> &serviceIds)
{
    QString lines;
    DbResultSet services = byIds(connection, QStringLiteral("SMS_SERVICE"), serviceIds);
    for (services.moveFirst(); !services.isEof(); services.moveNext()) {
        const qint32 id = services.toInt(QStringLiteral("ID"));
        QString keywords;
        DbResultSet commands = ConfigSql::query(
            connection, QStringLiteral("SELECT COMMAND FROM SMS_SERVICECOMMANDS WHERE SERVICE_ID = ?"), {id});
        for (commands.moveFirst(); !commands.isEof(); commands.moveNext())
            keywords += u'\'' + commands.text(QStringLiteral("COMMAND")) + QStringLiteral("' ,");
        QString connections;
        DbResultSet names = ConfigSql::query(connection,
                                             QStringLiteral("SELECT NAME FROM SMS_ACCOUNT, SMS_SERVICEACCOUNT WHERE "
                                                            "SMS_ACCOUNT.ID = SMS_SERVICEACCOUNT.ACCOUNT_ID AND SERVICE_ID = ?"),
                                             {id});
        for (names.moveFirst(); !names.isEof(); names.moveNext())
            connections += QStringLiteral(" '") + names.text(QStringLiteral("NAME")) + QStringLiteral("' ,");
        if (keywords.isEmpty() || connections.isEmpty())
            continue;
        lines += u'\t' + keywords.chopped(1) + QStringLiteral(" on Connection(s) ") + connections.chopped(1) + CrLf;
        const DbResultSet reply =
            ConfigSql::query(connection, QStringLiteral("SELECT NAME FROM SMS_ACCOUNT WHERE ID = ?"),
                             {services.toInt(QStringLiteral("OUT_ACCOUNT_ID"))});
        if (!reply.isEof())
            lines += QStringLiteral("\t\t Reply using '") + reply.text(QStringLiteral("NAME")) + u'\'' + CrLf;
    }
    if (lines.trimmed().isEmpty())
        return QStringLiteral(" No Service Commands defined or active.");
    return QStringLiteral(" Listening for Keyword Processors...") + CrLf + lines;
}

std::optional<QString> ProcessorWindowModel::receiveInterval(DbConnection &connection)
{
    const DbResultSet settings = ConfigSql::query(connection, QStringLiteral("SELECT * FROM SMS_SERVERSETTINGS"));
    if (settings.isEof())
        return std::nullopt;
    return settings.text(QStringLiteral("RECEIVE_INTERVAL"), QStringLiteral("5"));
}

std::optional<int> ProcessorWindowModel::interval(const QString &text)
{
    if (text.isEmpty() || text.size() > 4)
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int seconds = text.toInt();
    return seconds >= 1 ? std::optional<int>(seconds) : std::nullopt;
}

void ProcessorWindowModel::setReceiveInterval(DbConnection &connection, int seconds)
{
    ConfigSql::execute(connection, QStringLiteral("UPDATE SMS_SERVERSETTINGS SET RECEIVE_INTERVAL = ?"), {seconds});
}

QString ProcessorWindowModel::statusText(int status)
{
    switch (status) {
    case -1:
        return QStringLiteral("Error");
    case 0:
        return QStringLiteral("Stopped");
    case 1:
        return QStringLiteral("Running");
    default:
        return QString();
    }
}
