#include "common/NumberingNames.h"

#include <array>
#include <utility>

namespace {

using Entry = std::pair<qint16, const char *>;

constexpr std::array<Entry, 7> TonTable{{
    {0, "tonUNKNOWN"},
    {1, "tonInternational"},
    {2, "tonNational"},
    {3, "tonNetwork_Specific"},
    {4, "tonSubscriber_Number"},
    {5, "tonAlphaNumeric"},
    {6, "tonAbbreviated"},
}};

constexpr std::array<Entry, 10> NpiTable{{
    {0, "npiUNKNOWN"},
    {1, "npiISDN"},
    {3, "npiData"},
    {4, "npiTelex"},
    {6, "npiLandMobile"},
    {8, "npiNational"},
    {9, "npiPrivate"},
    {16, "npiERMES"},
    {20, "npiInternet"},
    {24, "npiWAPClientId"},
}};

template <std::size_t N>
qint16 numberOf(const std::array<Entry, N> &table, const QString &name)
{
    for (const Entry &e : table) {
        if (name == QLatin1String(e.second))
            return e.first;
    }
    return 0;
}

template <std::size_t N>
QString nameOf(const std::array<Entry, N> &table, const QString &number)
{
    for (const Entry &e : table) {
        if (number == QString::number(e.first))
            return QString::fromLatin1(e.second);
    }
    return QString();
}

} // namespace

qint16 TonFromName(const QString &name)
{
    return numberOf(TonTable, name);
}

QString TonName(const QString &number)
{
    return nameOf(TonTable, number);
}

qint16 NpiFromName(const QString &name)
{
    return numberOf(NpiTable, name);
}

QString NpiName(const QString &number)
{
    return nameOf(NpiTable, number);
}
