#include "rules/RecipientNumbers.h"

#include "common/RecipientEntry.h"

RecipientNumbers RecipientNumbers::collect(const QStringList &selected,
                                           const std::function<bool(const QString &)> &accepts,
                                           const QStringList &listed)
{
    RecipientNumbers result;
    QStringList known;
    for (const QString &entry : listed)
        known << entry.trimmed();
    for (const QString &text : selected) {
        const RecipientEntry entry = RecipientEntry::fromText(text);
        if (entry.kind != RecipientEntry::Kind::SharedContact && entry.kind != RecipientEntry::Kind::ErpContact)
            continue;
        const QString number = entry.number.trimmed();
        if (!accepts(number)) {
            if (!result.leftOut.contains(entry.name))
                result.leftOut << entry.name;
            continue;
        }
        if (!known.contains(number)) {
            known << number;
            result.numbers << number;
        }
    }
    return result;
}
