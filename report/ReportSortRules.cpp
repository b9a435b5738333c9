#include "report/ReportSortRules.h"

#include "util/TextReaders.h"

#include <QDateTime>

namespace {

bool digitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QDateTime gridDateTime(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int textOrder(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

template <typename T> int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int ReportSortRules::generic(const QString &a, const QString &b)
{
    // numbers, then dates, then other texts, so that a mixed column still has one order
    const auto kind = [](const QString &text) {
        if (TextReaders::readsAsNumber(text, false))
            return 0;
        return gridDateTime(text).isValid() ? 1 : 2;
    };
    const int ka = kind(a);
    const int kb = kind(b);
    if (ka != kb)
        return order(ka, kb);
    if (ka == 0)
        return order(TextReaders::valLeading(a), TextReaders::valLeading(b));
    if (ka == 1)
        return order(gridDateTime(a), gridDateTime(b));
    return textOrder(a, b);
}

int ReportSortRules::numbersFirst(const QString &a, const QString &b)
{
    const bool na = digitsOnly(a);
    const bool nb = digitsOnly(b);
    if (na != nb)
        return na ? -1 : 1;
    if (na) {
        if (a.size() != b.size())
            return order(a.size(), b.size());
        return a.compare(b);
    }
    return textOrder(a, b);
}
