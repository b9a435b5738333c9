#include "common/SafeFileName.h"

QString SafeFileName(const QString &recordName, const QString &fallback)
{
    if (recordName.isEmpty() || recordName == QLatin1String(".")
        || recordName == QLatin1String(".."))
        return fallback;

    QString name = recordName;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name;
}
