#include "util/Substitution.h"

namespace Substitution {

namespace {
// Changing either text makes every stored ERP key unreadable.
constexpr char16_t Plain[] =
    uR"x9(*Lojx%c~6]rV5&PCge3Ww>U0.AzDlFhqs+"-O^/4,vyb=|H;$mS{_7?Mi8XaY#EGfd[(n2KJ<R:t\u)`I}pkB@NQ!ZT91)x9";
constexpr char16_t Encoded[] =
    uR"x9(#f{hcEl^5G@1vT[">?73:Z(*O/oVz.p4b2rSaX)B,JmP$~_inD<su`-H!%&8C\=YQM9k+wLNK]jxg0qt}UeyRWd|;IFA6)x9";
static_assert(sizeof(Plain) / sizeof(char16_t) == 94 && sizeof(Encoded) / sizeof(char16_t) == 94);

QString map(const QString &text, const char16_t *from, const char16_t *to)
{
    // Index by code: the alphabets lie within 0x21..0x7E.
    char16_t table[128] = {};
    for (int i = 0; i < 93; ++i)
        table[from[i]] = to[i];
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128 && table[u] != 0)
            out.append(QChar(table[u]));
    }
    return out;
}
} // namespace

QString plainAlphabet() { return QString::fromUtf16(Plain, 93); }
QString encodedAlphabet() { return QString::fromUtf16(Encoded, 93); }

QString encode(const QString &text) { return map(text, Plain, Encoded); }
QString decode(const QString &text) { return map(text, Encoded, Plain); }

bool keepsAll(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x21 || u > 0x7E || u == u'\'')
            return false;
    }
    return true;
}

} // namespace Substitution
