#include "server/compose/ComposerRecipient.h"

#include "common/MobileNumber.h"

ComposerRecipient ComposerRecipient::fromGridRow(const QString &name, const QString &type, const QString &id,
                                                 const QString &mobileNo, const QString &countryCode,
                                                 const QString &mobileDisplay, bool useCountryCode)
{
    ComposerRecipient entry;
    entry.recipients = name;
    const QString kind = type.trimmed();
    if (kind == QLatin1String("SGR")) {
        entry.mobileNo = QStringLiteral("SGR") + id;
        entry.countryCode = countryCode;
        entry.mobile = useCountryCode ? mobileDisplay : mobileNo;
        entry.icon = GroupIcon;
    } else if (kind == QLatin1String("SCN") || kind == QLatin1String("RCN")) {
        entry.mobileNo = mobileNo;
        entry.countryCode = countryCode;
        entry.mobile = useCountryCode ? mobileDisplay : mobileNo;
        entry.icon = kind == QLatin1String("SCN") ? ContactIcon : ErpContactIcon;
    }
    return entry;
}

std::optional<ComposerRecipient> ComposerRecipient::fromTypedNumber(const QString &text)
{
    if (!MobileNumber::isStorable(text))
        return std::nullopt;
    ComposerRecipient entry;
    entry.recipients = text;
    entry.mobileNo = text.trimmed();
    entry.mobile = entry.mobileNo;
    return entry;
}

std::optional<ComposerRecipient> ComposerRecipient::fromSendTo(const QString &sendTo)
{
    if (!MobileNumber::isStorable(sendTo))
        return std::nullopt;
    ComposerRecipient entry;
    entry.recipients = sendTo.trimmed();
    entry.mobileNo = entry.recipients;
    return entry;
}

bool ComposerRecipient::isGroup(const QString &mobileNo)
{
    return mobileNo.mid(1, 2) == QLatin1String("GR");
}

int ComposerRecipient::findFirstPrefix(const QStringList &names, const QString &text)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}
