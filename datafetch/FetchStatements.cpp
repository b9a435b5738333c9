#include "datafetch/FetchStatements.h"

#include "common/DBType.h"

#include <QRegularExpression>

using DBType::Dialect;

namespace {

// SQL Server writes the table in brackets, each dotted part in its own so
// that "dbo.OUTBOX" stays schema and table; the others write it bare, where a
// dotted name already reads part by part.
QString tableName(Dialect dialect, const QString &table)
{
    if (dialect != Dialect::SqlServer)
        return table;
    return u'[' + table.split(u'.').join(QStringLiteral("].[")) + u']';
}

} // namespace

const QStringList &FetchStatements::mappingKeys()
{
    static const QStringList keys = {
        QStringLiteral("ACCOUNT_ID"), QStringLiteral("USER_ID"), QStringLiteral("AGENT_ID"),
        QStringLiteral("JOB_ID"), QStringLiteral("MESSAGE_TEXT"), QStringLiteral("MESSAGE_TO"),
        QStringLiteral("MESSAGE_FROM"), QStringLiteral("SENDER_ADDRESS"), QStringLiteral("CREATE_DATE"),
        QStringLiteral("CREATE_TIME"), QStringLiteral("SCHEDULED_DATE"), QStringLiteral("SCHEDULED_TIME"),
        QStringLiteral("SEND_DATE"), QStringLiteral("SEND_TIME"), QStringLiteral("MESSAGE_STATUS"),
        QStringLiteral("ERROR_CODE"), QStringLiteral("SMSC_ID"), QStringLiteral("UNICODE"),
        QStringLiteral("ADDR_TON"), QStringLiteral("ADDR_NPI"), QStringLiteral("PRIORITY"),
        QStringLiteral("ACKREQD"), QStringLiteral("FLASH"), QStringLiteral("TRY_COUNT"),
        QStringLiteral("CUSTOM_ID"), QStringLiteral("CREDITS_USED"),
    };
    return keys;
}

bool FetchStatements::isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral(
        "\\A[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?\\z"));
    return re.match(name).hasMatch();
}

QString FetchStatements::columnList(const QStringList &mappedColumns, const QString &idColumn,
                                    const QString &statusColumn)
{
    QStringList all = mappedColumns;
    all << idColumn << statusColumn;
    QStringList kept;
    for (const QString &c : all) {
        const QString t = c.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    return kept.join(u',');
}

QString FetchStatements::fetch(const QString &dialect, const QString &table, const QString &columnList,
                               const QString &statusColumn, const QString &batchSize, const QStringList &orderColumns)
{
    const Dialect d = DBType::dialectOf(dialect);
    const QString select = QStringLiteral("SELECT ") + columnList + QStringLiteral(" FROM ") + tableName(d, table)
        + QStringLiteral(" WHERE ") + statusColumn + QStringLiteral(" = 0");
    const QString order = QStringLiteral(" ORDER BY ") + orderColumns.join(u',');
    switch (d) {
    case Dialect::SqlServer:
        // FETCH NEXT takes one row at least.
        if (batchSize.toLongLong() == 0)
            return QStringLiteral("SELECT TOP 0 ") + columnList + QStringLiteral(" FROM ") + tableName(d, table)
                + QStringLiteral(" WHERE ") + statusColumn + QStringLiteral(" = 0");
        [[fallthrough]];
    case Dialect::Oracle:
        return select + order + QStringLiteral(" OFFSET ? ROWS FETCH NEXT ") + batchSize + QStringLiteral(" ROWS ONLY");
    case Dialect::MySql:
        return select + order + QStringLiteral(" LIMIT ") + batchSize + QStringLiteral(" OFFSET ?");
    case Dialect::Other:
        break;
    }
    return columnList;
}

QString FetchStatements::count(const QString &dialect, const QString &table, const QString &statusColumn)
{
    return QStringLiteral("SELECT COUNT(1) FROM ") + tableName(DBType::dialectOf(dialect), table)
        + QStringLiteral(" WHERE ") + statusColumn + QStringLiteral(" = 0");
}

QString FetchStatements::mark(const QString &dialect, const QString &table, const QString &statusColumn,
                              const QString &idColumn)
{
    return QStringLiteral("UPDATE ") + tableName(DBType::dialectOf(dialect), table) + QStringLiteral(" SET ")
        + statusColumn + QStringLiteral(" = 1 WHERE ") + idColumn + QStringLiteral(" = ?");
}

QString FetchStatements::statusCheck(const QString &dialect, const QString &table, const QString &statusColumn)
{
    return QStringLiteral("SELECT 1 FROM ") + tableName(DBType::dialectOf(dialect), table)
        + QStringLiteral(" WHERE ") + statusColumn + QStringLiteral(" NOT IN (0,1)");
}

QString FetchStatements::unmark(const QString &dialect, const QString &table, const QString &statusColumn,
                                const QString &idColumn)
{
    return QStringLiteral("UPDATE ") + tableName(DBType::dialectOf(dialect), table) + QStringLiteral(" SET ")
        + statusColumn + QStringLiteral(" = 0 WHERE ") + idColumn + QStringLiteral(" = ?");
}

QString FetchStatements::markByValues(const QString &dialect, const QString &table, const QString &statusColumn,
                                      const QStringList &columns, const QList<bool> &nullColumns, bool back)
{
    const Dialect d = DBType::dialectOf(dialect);
    QString where = statusColumn + (back ? QStringLiteral(" = 1") : QStringLiteral(" = 0"));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const bool isNull = i < nullColumns.size() && nullColumns.at(i);
        where += QStringLiteral(" AND ") + columns.at(i) + (isNull ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
    }
    const QString set = QStringLiteral(" SET ") + statusColumn + (back ? QStringLiteral(" = 0") : QStringLiteral(" = 1"))
        + QStringLiteral(" WHERE ") + where;
    switch (d) {
    case Dialect::SqlServer:
        return QStringLiteral("UPDATE TOP (1) ") + tableName(d, table) + set;
    case Dialect::Oracle:
        return QStringLiteral("UPDATE ") + tableName(d, table) + set + QStringLiteral(" AND ROWNUM = 1");
    case Dialect::MySql:
        return QStringLiteral("UPDATE ") + tableName(d, table) + set + QStringLiteral(" LIMIT 1");
    case Dialect::Other:
        break;
    }
    return QString();
}

QString FetchStatements::jobState()
{
    return QStringLiteral("UPDATE SMS_JOBS SET STATE = ? WHERE ID = ?");
}

QString FetchStatements::queuedRow(const QString &serverDbType)
{
    switch (DBType::dialectOf(serverDbType)) {
    case Dialect::MySql:
        return QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL WHERE ID = ? LOCK IN SHARE MODE");
    case Dialect::SqlServer:
        return QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL WITH (READCOMMITTEDLOCK) WHERE ID = ?");
    case Dialect::Oracle:
        return QStringLiteral("SELECT ID FROM SMS_MESSAGE_POOL WHERE ID = ? FOR UPDATE");
    case Dialect::Other:
        break;
    }
    return QString();
}

QString FetchStatements::statusColumnType(const QString &dialect)
{
    if (DBType::dialectOf(dialect) != Dialect::MySql)
        return QString();
    return QStringLiteral("SELECT DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                          "COALESCE(?, DATABASE()) AND TABLE_NAME = ? AND COLUMN_NAME = ?");
}

bool FetchStatements::isNumericType(const QString &mySqlDataType)
{
    static const QStringList numeric = {
        QStringLiteral("tinyint"), QStringLiteral("smallint"), QStringLiteral("mediumint"), QStringLiteral("int"),
        QStringLiteral("bigint"), QStringLiteral("decimal"), QStringLiteral("float"), QStringLiteral("double"),
        QStringLiteral("bit"),
    };
    return numeric.contains(mySqlDataType.trimmed().toLower());
}
