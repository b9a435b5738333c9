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
    if (TextReaders::readsAsNumber(a, false) && TextReaders::readsAsNumber(b, false))
        return order(TextReaders::valLeading(a), TextReaders::valLeading(b));
    const QDateTime da = gridDateTime(a);
    const QDateTime db = gridDateTime(b);
    if (da.isValid() && db.isValid())
        return order(da, db);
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
