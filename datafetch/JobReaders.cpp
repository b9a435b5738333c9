#include "datafetch/JobReaders.h"

#include "util/TextReaders.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <cmath>

namespace JobReaders {

QVariant NullToDefault(const QVariant &value, const QString &defaultText)
{
    if (!value.isValid() || value.isNull())
        return defaultText;
    return value;
}

QString FormatCompactDateTime(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{14}\\z"));
    if (!digits.match(text).hasMatch())
        return QString();
    return text.mid(0, 4) + u'/' + text.mid(4, 2) + u'/' + text.mid(6, 2) + u' ' + text.mid(8, 2)
        + u':' + text.mid(10, 2) + u':' + text.mid(12, 2);
}

bool IsValidTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return false;
    const double h = TextReaders::valLeading(parts.at(0));
    const double m = TextReaders::valLeading(parts.at(1));
    const double s = TextReaders::valLeading(parts.at(2));
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

QString timeText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return TextReaders::trimBlanks(value.toString());
    }
}

QString formatTime(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2 && parts.size() != 3)
        return text;
    QString out;
    for (int i = 0; i < 3; ++i) {
        const double v = i < parts.size() ? TextReaders::valLeading(parts.at(i)) : 0.0;
        if (i)
            out += u':';
        out += QStringLiteral("%1").arg(qint64(std::trunc(v)), 2, 10, QLatin1Char('0'));
    }
    return out;
}

bool isWholeNumberInRange(const QString &text, int low, int high)
{
    if (!TextReaders::readsAsNumber(text, false))
        return false;
    const double v = TextReaders::trimBlanks(text).toDouble();
    return v == std::floor(v) && v >= low && v <= high;
}

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace JobReaders
