#include "platform/db/SqlConnectionSettings.h"

#include "common/SecretMask.h"

QString SqlConnectionSettings::describe() const
{
    if (!isValid())
        return QStringLiteral("error: ") + error;
    QStringList parts{driver};
    if (!hostName.isEmpty())
        parts << QStringLiteral("host=") + hostName;
    if (port >= 0)
        parts << QStringLiteral("port=") + QString::number(port);
    parts << QStringLiteral("database=") + maskSecrets(databaseName);
    if (!userName.isEmpty())
        parts << QStringLiteral("user=") + userName;
    if (!password.isEmpty())
        parts << QStringLiteral("password=***");
    if (!connectOptions.isEmpty())
        parts << QStringLiteral("options=") + connectOptions;
    for (const QString &statement : initStatements)
        parts << QStringLiteral("init=") + statement;
    return parts.join(QLatin1Char(' '));
}
