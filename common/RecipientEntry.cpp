#include "common/RecipientEntry.h"

#include <QStringList>

namespace {

RecipientEntry::Kind kindOf(const QString &text)
{
    if (text == QLatin1String("SC"))
        return RecipientEntry::Kind::SharedContact;
    if (text == QLatin1String("SG"))
        return RecipientEntry::Kind::SharedGroup;
    if (text == QLatin1String("RC"))
        return RecipientEntry::Kind::ErpContact;
    return RecipientEntry::Kind::Invalid;
}

} // namespace

QString RecipientEntry::kindText() const
{
    switch (kind) {
    case Kind::SharedContact: return QStringLiteral("SC");
    case Kind::SharedGroup: return QStringLiteral("SG");
    case Kind::ErpContact: return QStringLiteral("RC");
    case Kind::Invalid: break;
    }
    return QString();
}

QString RecipientEntry::toText() const
{
    if (!isValid())
        return QString();
    const QString tail = kind == Kind::SharedGroup ? QString() : number.trimmed();
    return kindText() + u'|' + id.trimmed() + u'|' + name.trimmed() + u'|' + tail;
}

RecipientEntry RecipientEntry::fromText(const QString &text)
{
    const qsizetype first = text.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'|', first + 1);
    const qsizetype last = text.lastIndexOf(u'|');
    if (second < 0 || last <= second)
        return {};
    RecipientEntry entry;
    entry.kind = kindOf(text.left(first).trimmed());
    if (!entry.isValid())
        return {};
    entry.id = text.mid(first + 1, second - first - 1).trimmed();
    entry.name = text.mid(second + 1, last - second - 1).trimmed();
    entry.number = text.mid(last + 1).trimmed();
    return entry;
}

QString RecipientEntry::contactName(const QString &first, const QString &middle, const QString &last)
{
    QStringList parts;
    for (const QString &part : {first, middle, last}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(u' ');
}
