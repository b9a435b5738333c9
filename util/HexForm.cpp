#include "util/HexForm.h"

namespace HexForm {

QString encode(const QString &text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 4);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(QLatin1Char(digits[(code >> shift) & 0xF]));
    }
    return out;
}

static int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

std::optional<QString> decode(const QString &hex)
{
    QString out;
    out.reserve((hex.size() + 3) / 4);
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        char16_t code = 0;
        for (qsizetype j = i; j < qMin(i + 4, hex.size()); ++j) {
            const int v = hexValue(hex.at(j));
            if (v < 0)
                return std::nullopt;
            code = char16_t((code << 4) | v);
        }
        out.append(QChar(code));
    }
    return out;
}

} // namespace HexForm
