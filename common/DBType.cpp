#include "common/DBType.h"

namespace DBType {

Dialect dialectOf(const QString &word)
{
    const QString w = word.toUpper();
    if (w == QLatin1String(SqlServer))
        return Dialect::SqlServer;
    if (w == QLatin1String(Oracle))
        return Dialect::Oracle;
    if (w == QLatin1String(MySql))
        return Dialect::MySql;
    return Dialect::Other;
}

} // namespace DBType
