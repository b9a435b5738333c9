#include "server/config/SourceCatalog.h"

#include "common/ErrorRecord.h"
#include "datafetch/FetchStatements.h"
#include "platform/db/DbConnection.h"

#include <algorithm>

namespace {

DbResultSet run(DbConnection &connection, const QString &sql)
{
    std::optional<DbResultSet> rows = connection.query(sql);
    if (!rows)
        throw ErrorException(-2147217900, connection.lastError(), QStringLiteral("SourceCatalog"));
    return *rows;
}

QList<SourceCatalog::Column> columnsOf(DbResultSet rows)
{
    QList<SourceCatalog::Column> out;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        out.append({rows.value(0).toString().trimmed(), rows.value(1).toString().trimmed()});
    return out;
}

} // namespace

QString SourceCatalog::poolColumnsQuery(const QString &serverDbType)
{
    const QString word = serverDbType.toUpper();
    if (word == QLatin1String("SQL"))
        return QStringLiteral("SELECT SYSCOLUMNS.NAME COLUMN_NAME , SYSTYPES.NAME DATATYPE, "
                              " SYSCOLUMNS.LENGTH AS LENGTH  FROM SYSCOLUMNS , "
                              " DBO.SYSOBJECTS , DBO.SYSTYPES WHERE SYSOBJECTS.XTYPE = 'U' AND "
                              " SYSCOLUMNS.ID = SYSOBJECTS.ID AND "
                              " SYSCOLUMNS.XTYPE= SYSTYPES.XUSERTYPE AND "
                              " SYSOBJECTS.NAME = 'SMS_MESSAGE_POOL'");
    if (word == QLatin1String("ORACLE"))
        return QStringLiteral(" SELECT COLUMN_NAME,SUBSTR(DATA_TYPE,1,20) DATATYPE,DATA_LENGTH FROM "
                              " USER_TAB_COLUMNS WHERE TABLE_NAME = 'SMS_MESSAGE_POOL'");
    if (word == QLatin1String("MYSQL"))
        return QStringLiteral(" SHOW COLUMNS FROM SMS_MESSAGE_POOL");
    return QString();
}

QString SourceCatalog::tablesQuery(const QString &sourceDbType)
{
    const QString word = sourceDbType.toUpper();
    if (word == QLatin1String("ORACLE"))
        return QStringLiteral("SELECT TNAME FROM TAB");
    if (word == QLatin1String("SQL"))
        return QStringLiteral("SELECT name FROM dbo.sysobjects WHERE xtype = 'U' AND name <> 'dtproperties'");
    if (word == QLatin1String("MYSQL"))
        return QStringLiteral("SHOW TABLES");
    return QString();
}

QString SourceCatalog::columnsQuery(const QString &sourceDbType, const QString &table)
{
    const QString word = sourceDbType.toUpper();
    if (word == QLatin1String("SQL"))
        return QStringLiteral(" select syscolumns.name column_name , systypes.name datatype, "
                              " syscolumns.length as length  from syscolumns ,  dbo.sysobjects , "
                              " dbo.systypes where sysobjects.xtype = 'U' and  syscolumns.id = sysobjects.id and "
                              " syscolumns.xtype= systypes.xusertype and  sysobjects.name = '") +
               table + u'\'';
    if (word == QLatin1String("ORACLE"))
        return QStringLiteral(" SELECT COLUMN_NAME,SUBSTR(DATA_TYPE,1,20) DATATYPE,DATA_LENGTH FROM "
                              " USER_TAB_COLUMNS WHERE TABLE_NAME = '") +
               table + u'\'';
    if (word == QLatin1String("MYSQL"))
        return QStringLiteral(" SHOW COLUMNS FROM ") + table;
    return QString();
}

bool SourceCatalog::isIdentifier(const QString &name)
{
    return FetchStatements::isIdentifier(name);
}

QString SourceCatalog::identifierWarning(const QString &name)
{
    return QStringLiteral("Invalid identifier in job definition: ") + name;
}

QList<SourceCatalog::Column> SourceCatalog::poolColumns(const QString &serverConnectionString,
                                                        const QString &serverDbType)
{
    const QString sql = poolColumnsQuery(serverDbType);
    if (sql.isEmpty())
        return {};
    DbConnection connection;
    if (!connection.open(serverConnectionString))
        return {};
    std::optional<DbResultSet> rows = connection.query(sql);
    return rows ? columnsOf(*rows) : QList<Column>();
}

QStringList SourceCatalog::tables(DbConnection &source, const QString &sourceDbType)
{
    const QString sql = tablesQuery(sourceDbType);
    if (sql.isEmpty())
        return {};
    DbResultSet rows = run(source, sql);
    QStringList names;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        names << rows.value(0).toString().trimmed();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

std::optional<QList<SourceCatalog::Column>> SourceCatalog::columns(DbConnection &source, const QString &sourceDbType,
                                                                   const QString &table)
{
    const QString sql = columnsQuery(sourceDbType, table);
    if (sql.isEmpty())
        return std::nullopt;
    return columnsOf(run(source, sql));
}

QStringList SourceCatalog::sourceColumns(const QList<Column> &columns)
{
    QStringList out;
    for (const Column &c : columns)
        out << c.name + u',' + c.type;
    out << QString();
    return out;
}

QString SourceCatalog::sourceListText(const QList<Column> &columns)
{
    QString text;
    for (const Column &c : columns)
        text += c.name + u'|';
    return text + QStringLiteral("  |");
}

QStringList SourceCatalog::choices(const QString &listText)
{
    QStringList out = listText.split(u'|');
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

std::optional<QString> SourceCatalog::typeOf(const QStringList &sourceColumns, const QString &name,
                                             Qt::CaseSensitivity sensitivity)
{
    for (const QString &entry : sourceColumns) {
        if (entry.isEmpty())
            continue;
        const QStringList pieces = entry.split(u',');
        if (pieces.at(0).compare(name, sensitivity) == 0)
            return pieces.value(1);
    }
    return std::nullopt;
}
