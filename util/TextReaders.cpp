#include "util/TextReaders.h"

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

} // namespace TextReaders
