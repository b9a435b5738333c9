#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QStringList>

QString SqlText::forDialect(DBType::Dialect dialect) const
{
    switch (dialect) {
    case DBType::Dialect::SqlServer:
        return sqlServer;
    case DBType::Dialect::Oracle:
        return oracle;
    case DBType::Dialect::MySql:
        return mySql;
    case DBType::Dialect::Other:
        break;
    }
    return QString();
}

bool SqlText::isIdentifier(const QString &name)
{
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    return re.match(name).hasMatch();
}

QString SqlText::procedureCall(DBType::Dialect dialect, const QString &name, int argumentCount)
{
    if (!isIdentifier(name) || argumentCount < 0)
        return QString();
    QStringList marks;
    for (int i = 0; i < argumentCount; ++i)
        marks << QStringLiteral("?");
    const QString list = marks.join(QLatin1String(", "));
    switch (dialect) {
    case DBType::Dialect::MySql:
        return QStringLiteral("CALL %1(%2)").arg(name, list);
    case DBType::Dialect::Oracle:
        return argumentCount == 0 ? QStringLiteral("BEGIN %1; END;").arg(name)
                                  : QStringLiteral("BEGIN %1(%2); END;").arg(name, list);
    case DBType::Dialect::SqlServer:
        return argumentCount == 0 ? QStringLiteral("EXEC %1").arg(name)
                                  : QStringLiteral("EXEC %1 %2").arg(name, list);
    case DBType::Dialect::Other:
        break;
    }
    return QString();
}
