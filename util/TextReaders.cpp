#include "util/TextReaders.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>

namespace TextReaders {

QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

bool readsAsNumber(const QString &text, bool allowExponent)
{
    // [0-9] rather than \d: \d also matches digits of other scripts.
    static const QRegularExpression plain(
        QStringLiteral("\\A[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\z"));
    static const QRegularExpression withExponent(
        QStringLiteral("\\A[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    const QString t = trimBlanks(text);
    return (allowExponent ? withExponent : plain).match(t).hasMatch();
}

double valLeading(const QString &text)
{
    static const QRegularExpression leading(
        QStringLiteral("\\A *([+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return 0.0;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok); // QString::toDouble is C-locale
    return ok ? value : 0.0;
}

double roundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double result;
    if (decimals == 0) {
        result = std::nearbyint(value);
    } else {
        const double scale = std::pow(10.0, decimals);
        result = std::nearbyint(value * scale) / scale;
    }
    std::fesetround(previous);
    return result;
}

namespace {

bool validTimeParts(const QString &h, const QString &m, const QString &s)
{
    if (h.isEmpty())
        return true; // no time part
    const int hh = h.toInt();
    const int mm = m.toInt();
    const int ss = s.isEmpty() ? 0 : s.toInt();
    return hh <= 23 && mm <= 59 && ss <= 59;
}

} // namespace

std::optional<QDate> readDate(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? std::optional<QDate>(value.toDate()) : std::nullopt;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? std::optional<QDate>(value.toDateTime().date()) : std::nullopt;
    default:
        break;
    }
    if (value.isNull() || !value.canConvert<QString>())
        return std::nullopt;
    const QString text = TextReaders::trimBlanks(value.toString());
    static const QRegularExpression iso(QStringLiteral(
        "\\A([0-9]{4})([-/])([0-9]{2})\\2([0-9]{2})(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\\z"));
    static const QRegularExpression dayFirst(QStringLiteral(
        "\\A([0-9]{1,2})([-/.])([0-9]{1,2})\\2([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\\z"));
    int y = 0, mo = 0, d = 0;
    QRegularExpressionMatch m = iso.match(text);
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        d = m.captured(4).toInt();
    } else {
        m = dayFirst.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        d = m.captured(1).toInt();
        mo = m.captured(3).toInt();
        y = m.captured(4).toInt();
    }
    if (!validTimeParts(m.captured(5), m.captured(6), m.captured(7)))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace TextReaders
