#include "workers/common/SendRules.h"

#include "common/MobileNumber.h"
#include "modem/GSMAlphabets.h"

#include <array>
#include <cstdint>

namespace {

// Septets of one code point, 1 or 2. The alphabet's own lookup searches its
// table and builds a list each time; the widths of the basic plane are kept
// here per thread as they are first asked for.
int septetWidth(char32_t c)
{
    if (c > 0xFFFF)
        return int(GSMAlphabets::septetsOf(c).size());
    thread_local std::array<std::uint8_t, 0x10000> widths{}; // 0: not asked yet
    std::uint8_t &w = widths[c];
    if (w == 0)
        w = std::uint8_t(GSMAlphabets::septetsOf(c).size());
    return w;
}

// The code point at i and the UTF-16 units it takes; a lone surrogate reads
// as the replacement character, as QString::toUcs4 reads it.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype &units)
{
    const QChar c = text.at(i);
    units = 1;
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    if (c.isSurrogate())
        return QChar::ReplacementCharacter;
    return c.unicode();
}

int septetsOfText(const QString &text)
{
    int count = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        count += septetWidth(codePointAt(text, i, units));
    return count;
}

} // namespace

std::optional<QString> SendRules::cleanNumber(const QString &messageTo)
{
    return MobileNumber::clean(messageTo);
}

DataCodingTypes SendRules::dataCoding(bool flash, bool unicode)
{
    if (flash)
        return DataCodingTypes::GSMFlashSMS;
    if (unicode)
        return DataCodingTypes::UCS2;
    return DataCodingTypes::SMSCDefaultAlphabet;
}

int SendRules::encodedLength(const QString &text, DataCodingTypes coding)
{
    if (isUcs2(coding))
        return int(text.size()) * 2;
    return septetsOfText(text);
}

SendRules::Split SendRules::split(const QString &text, DataCodingTypes coding, int septetLimit)
{
    Split result;
    if (isUcs2(coding)) {
        if (text.size() * 2 <= Ucs2LimitOctets) {
            result.parts << text;
            return result;
        }
        const qsizetype unitsPerPart = Ucs2PartOctets / 2;
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype take = qMin(unitsPerPart, text.size() - at);
            // keep a surrogate pair together
            if (at + take < text.size() && text.at(at + take - 1).isHighSurrogate())
                --take;
            result.parts << text.mid(at, take);
            at += take;
        }
        return result;
    }

    if (septetsOfText(text) <= septetLimit) {
        result.parts << text;
        return result;
    }
    const int partSeptets = septetLimit - SeptetPartReserve;
    if (partSeptets < 1) {
        result.ok = false;
        result.error = QStringLiteral("A message length of %1 leaves no room for a part").arg(septetLimit);
        return result;
    }
    // Cut between characters: a surrogate pair counts as one (outside the table: 1).
    qsizetype start = 0;
    int used = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        const int septets = septetWidth(codePointAt(text, i, units));
        if (used + septets > partSeptets && i > start) {
            result.parts << text.mid(start, i - start);
            start = i;
            used = 0;
        }
        used += septets;
    }
    if (start < text.size())
        result.parts << text.mid(start);
    return result;
}
