#include "common/MobileNumber.h"

std::optional<QString> MobileNumber::clean(const QString &text)
{
    QString number = text.trimmed();
    number.remove(QLatin1Char('+'));
    if (number.isEmpty() || number.size() > MaxDigits)
        return std::nullopt;
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return number;
}

bool MobileNumber::isStorable(const QString &number)
{
    return number.size() <= MaxStoredLength && clean(number).has_value();
}
