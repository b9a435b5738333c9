#include "modem/GSMAlphabets.h"

#include "modem/ModemTrap.h"

#include <QList>
#include <QStringView>

namespace {

struct Entry {
    char32_t character; // 0 for the escape, which has none
    const char *code;
};

// Codes 0 to 27, the ten extension entries, then codes 28 to 127.
constexpr Entry kTable[] = {
    {U'@', "0"}, {U'\u00A3', "1"}, {U'$', "2"}, {U'\u00A5', "3"}, {U'\u00E8', "4"}, {U'\u00E9', "5"},
    {U'\u00F9', "6"}, {U'\u00EC', "7"}, {U'\u00F2', "8"}, {U'\u00C7', "9"}, {U'\n', "10"},
    {U'\u00D8', "11"}, {U'\u00F8', "12"}, {U'\r', "13"}, {U'\u00C5', "14"}, {U'\u00E5', "15"},
    {U'\u0394', "16"}, {U'_', "17"}, {U'\u03A6', "18"}, {U'\u0393', "19"}, {U'\u039B', "20"},
    {U'\u03A9', "21"}, {U'\u03A0', "22"}, {U'\u03A8', "23"}, {U'\u03A3', "24"}, {U'\u0398', "25"},
    {U'\u039E', "26"}, {0, "27"},
    {U'\f', "27+10"}, {U'^', "27+20"}, {U'{', "27+40"}, {U'}', "27+41"}, {U'\\', "27+47"},
    {U'[', "27+60"}, {U'~', "27+61"}, {U']', "27+62"}, {U'|', "27+64"}, {U'\u20AC', "27+101"},
    {U'\u00C6', "28"}, {U'\u00E6', "29"}, {U'\u00DF', "30"}, {U'\u00C9', "31"}, {U' ', "32"},
    {U'!', "33"}, {U'"', "34"}, {U'#', "35"}, {U'\u00A4', "36"}, {U'%', "37"}, {U'&', "38"},
    {U'\'', "39"}, {U'(', "40"}, {U')', "41"}, {U'*', "42"}, {U'+', "43"}, {U',', "44"},
    {U'-', "45"}, {U'.', "46"}, {U'/', "47"}, {U'0', "48"}, {U'1', "49"}, {U'2', "50"},
    {U'3', "51"}, {U'4', "52"}, {U'5', "53"}, {U'6', "54"}, {U'7', "55"}, {U'8', "56"},
    {U'9', "57"}, {U':', "58"}, {U';', "59"}, {U'<', "60"}, {U'=', "61"}, {U'>', "62"},
    {U'?', "63"}, {U'\u00A1', "64"}, {U'A', "65"}, {U'B', "66"}, {U'C', "67"}, {U'D', "68"},
    {U'E', "69"}, {U'F', "70"}, {U'G', "71"}, {U'H', "72"}, {U'I', "73"}, {U'J', "74"},
    {U'K', "75"}, {U'L', "76"}, {U'M', "77"}, {U'N', "78"}, {U'O', "79"}, {U'P', "80"},
    {U'Q', "81"}, {U'R', "82"}, {U'S', "83"}, {U'T', "84"}, {U'U', "85"}, {U'V', "86"},
    {U'W', "87"}, {U'X', "88"}, {U'Y', "89"}, {U'Z', "90"}, {U'\u00C4', "91"}, {U'\u00D6', "92"},
    {U'\u00D1', "93"}, {U'\u00DC', "94"}, {U'\u00A7', "95"}, {U'\u00BF', "96"}, {U'a', "97"},
    {U'b', "98"}, {U'c', "99"}, {U'd', "100"}, {U'e', "101"}, {U'f', "102"}, {U'g', "103"},
    {U'h', "104"}, {U'i', "105"}, {U'j', "106"}, {U'k', "107"}, {U'l', "108"}, {U'm', "109"},
    {U'n', "110"}, {U'o', "111"}, {U'p', "112"}, {U'q', "113"}, {U'r', "114"}, {U's', "115"},
    {U't', "116"}, {U'u', "117"}, {U'v', "118"}, {U'w', "119"}, {U'x', "120"}, {U'y', "121"},
    {U'z', "122"}, {U'\u00E4', "123"}, {U'\u00F6', "124"}, {U'\u00F1', "125"}, {U'\u00FC', "126"},
    {U'\u00E0', "127"},
};
static_assert(std::size(kTable) == GSMAlphabets::EntryCount);

const Entry *entryOfCharacter(char32_t c)
{
    if (c == 0)
        return nullptr;
    for (const Entry &e : kTable)
        if (e.character == c)
            return &e;
    return nullptr;
}

const Entry *entryOfCode(QStringView code)
{
    for (const Entry &e : kTable)
        if (code == QLatin1String(e.code))
            return &e;
    return nullptr;
}

QString characterText(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString GSMAlphabets::GSM_CharToDecimal(const QString &character) const
{
    return ModemTrap::run("GSM_CharToDecimal", QString(), [&] {
        if (character.isEmpty())
            ModemTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
        if (character == QLatin1String("\r"))
            return QStringLiteral("13");
        if (character == QLatin1String("\n"))
            return QStringLiteral("10");
        const QList<uint> ucs4 = character.toUcs4();
        if (ucs4.size() == 1)
            if (const Entry *e = entryOfCharacter(ucs4.front()))
                return QString::fromLatin1(e->code);
        return QStringLiteral("32");
    });
}

QString GSMAlphabets::GSM_DecimalToChar(const QString &code) const
{
    return ModemTrap::run("GSM_DecimalToChar", QString(), [&] {
        if (code.isEmpty())
            ModemTrap::fail(5, QStringLiteral("Invalid procedure call or argument"));
        if (!code.contains(QLatin1String("27+"))) {
            bool isNumber = false;
            const int value = code.trimmed().toInt(&isNumber);
            if (!isNumber)
                ModemTrap::fail(13, QStringLiteral("Type mismatch"));
            if (value == 13)
                return QStringLiteral("\r");
            if (value == 10)
                return QStringLiteral("\n");
        }
        if (const Entry *e = entryOfCode(code))
            return e->character ? characterText(e->character) : QString();
        return QStringLiteral(" ");
    });
}

QList<int> GSMAlphabets::septetsOf(char32_t character)
{
    if (character == U'\r')
        return {13};
    if (character == U'\n')
        return {10};
    const Entry *e = entryOfCharacter(character);
    if (!e)
        return {32};
    const QLatin1String code(e->code);
    if (code.startsWith(QLatin1String("27+")))
        return {27, QString(code.mid(3)).toInt()};
    return {QString(code).toInt()};
}

int GSMAlphabets::septetCount(const QString &text)
{
    int count = 0;
    for (char32_t c : text.toUcs4())
        count += int(septetsOf(c).size());
    return count;
}
