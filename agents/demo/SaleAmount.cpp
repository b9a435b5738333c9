#include "agents/demo/SaleAmount.h"

#include <QRegularExpression>

QString SaleAmount::format(const QString &decimalText)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(decimalText);
    if (decimalText.trimmed().isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return QStringLiteral("0.00");
    const bool negative = m.captured(1) == QLatin1String("-");
    // Whole cents, rounded half away from zero on the magnitude.
    QString digits = m.captured(2);
    QString fraction = m.captured(3);
    const bool roundUp = fraction.size() > 2 && fraction.at(2) >= u'5';
    fraction = (fraction + QStringLiteral("00")).left(2);
    QString cents = digits + fraction;
    if (roundUp) {
        int i = int(cents.size()) - 1;
        for (; i >= 0; --i) {
            if (cents.at(i) == u'9') {
                cents[i] = u'0';
            } else {
                cents[i] = QChar(cents.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            cents.prepend(u'1');
    }
    while (cents.size() > 3 && cents.startsWith(u'0'))
        cents.remove(0, 1);
    while (cents.size() < 3)
        cents.prepend(u'0');
    QString whole = cents.left(cents.size() - 2);
    const QString decimals = cents.right(2);
    if (whole.size() > 7)
        return QString(13, u'#');
    if (whole.size() > 5)
        whole.insert(whole.size() - 5, u',');
    if (whole.size() > 3 && whole.at(whole.size() - 4) != u',')
        whole.insert(whole.size() - 3, u',');
    const bool zero = cents == QLatin1String("000");
    return (negative && !zero ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') + decimals;
}
