#include "common/SecretMask.h"

namespace {

const QString kMask = QStringLiteral("***");

bool isSecretKey(QStringView key)
{
    key = key.trimmed();
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

// End of an enclosed value that opens at `open` with `opening`, or -1 when it
// is never closed. A doubled closing character stands for itself.
qsizetype enclosedEnd(const QString &text, qsizetype open, QChar opening)
{
    const QChar closing = opening == QLatin1Char('{') ? QLatin1Char('}') : opening;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (text[i] != closing)
            continue;
        if (i + 1 < text.size() && text[i + 1] == closing) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// End (exclusive) of the value that starts at `from`: the next ';' outside
// braces or quotes, or the end of the text.
qsizetype valueEnd(const QString &text, qsizetype from, bool secret)
{
    qsizetype i = from;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    if (i < text.size()
        && (text[i] == QLatin1Char('{') || text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
        const qsizetype closed = enclosedEnd(text, i, text[i]);
        if (closed >= 0)
            i = closed;
        else if (secret)
            return text.size(); // unclosed: the rest may all be the secret
        // an unclosed non-secret value ends at its first ';', so a password
        // after it is still found
    }
    const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
    return semi < 0 ? text.size() : semi;
}

} // namespace

QString maskSecrets(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype semi = text.indexOf(QLatin1Char(';'), pos);
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // a part without a value
            const qsizetype end = semi < 0 ? text.size() : semi + 1;
            out += QStringView(text).mid(pos, end - pos);
            pos = end;
            continue;
        }
        const bool secret = isSecretKey(QStringView(text).mid(pos, eq - pos));
        const qsizetype end = valueEnd(text, eq + 1, secret);
        out += QStringView(text).mid(pos, eq + 1 - pos);
        if (secret)
            out += kMask;
        else
            out += QStringView(text).mid(eq + 1, end - eq - 1);
        if (end < text.size())
            out += QLatin1Char(';');
        pos = end + 1;
    }
    return out;
}
