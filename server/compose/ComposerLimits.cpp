#include "server/compose/ComposerLimits.h"

#include "common/Windows1252.h"

namespace ComposerLimits {

int connectionLength(const QString &messageLength)
{
    bool ok = false;
    const int length = messageLength.trimmed().toInt(&ok);
    // A length of 0 would leave nothing to type and no piece to cut.
    return ok && length > 0 ? length : DefaultLength;
}

int limit(bool flash, bool longMessage, bool unicode, int connLength)
{
    if (flash)
        return UnicodeLength;
    if (longMessage)
        return unicode ? LongUnicodeLength : LongLength;
    return unicode ? UnicodeLength : connLength;
}

bool needsUnicode(const QString &text)
{
    for (const QChar c : text) {
        if (Windows1252::byteFor(c) != c.unicode())
            return true;
    }
    return false;
}

QString fitHead(const QString &text, int maxUnits)
{
    if (maxUnits >= text.size())
        return text;
    qsizetype n = qMax(0, maxUnits);
    if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n);
}

} // namespace ComposerLimits
