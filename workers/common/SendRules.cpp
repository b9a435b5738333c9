#include "workers/common/SendRules.h"

#include "modem/GSMAlphabets.h"

std::optional<QString> SendRules::cleanNumber(const QString &messageTo)
{
    QString number = messageTo.trimmed();
    number.remove(QLatin1Char('+'));
    if (number.isEmpty() || number.size() > MaxNumberDigits)
        return std::nullopt;
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return number;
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
    return GSMAlphabets::septetCount(text);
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

    if (GSMAlphabets::septetCount(text) <= septetLimit) {
        result.parts << text;
        return result;
    }
    const int partSeptets = septetLimit - SeptetPartReserve;
    if (partSeptets < 1) {
        result.ok = false;
        result.error = QStringLiteral("A message length of %1 leaves no room for a part").arg(septetLimit);
        return result;
    }
    QString part;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // one character: a surrogate pair counts as one (outside the table: 1)
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int septets = GSMAlphabets::septetCount(ch);
        if (used + septets > partSeptets && !part.isEmpty()) {
            result.parts << part;
            part.clear();
            used = 0;
        }
        part += ch;
        used += septets;
        i += len - 1;
    }
    if (!part.isEmpty())
        result.parts << part;
    return result;
}
