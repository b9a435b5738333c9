#include "common/LogDate.h"

QString logDateTime(const QDateTime &when)
{
    // toString with a format uses the C locale, so the digits never depend
    // on the user's locale.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
