#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One entry of the composer's recipient list: what it shows and what Send
// reads from it. A group stays one entry whose MobileNo is "SGR" + its id.
struct ComposerRecipient {
    // Icons of the composer's icon list.
    enum Icon { GroupIcon = 3, ContactIcon = 4, ErpContactIcon = 6 };

    QString recipients;  // shown name
    QString mobileNo;    // the number sent to, or "SGR" + group id
    QString countryCode; // a shared contact's; empty otherwise
    QString mobile;      // the number shown
    int icon = ContactIcon;

    // A grid row of TYPE "SGR", "SCN" or "RCN"; useCountryCode shows the
    // number with its country code in Mobile.
    static ComposerRecipient fromGridRow(const QString &name, const QString &type, const QString &id,
                                         const QString &mobileNo, const QString &countryCode,
                                         const QString &mobileDisplay, bool useCountryCode);
    // A typed number, kept as typed for the name; nullopt unless storable.
    static std::optional<ComposerRecipient> fromTypedNumber(const QString &text);
    // The number handed to the window when it opens; nullopt unless storable.
    static std::optional<ComposerRecipient> fromSendTo(const QString &sendTo);

    // "GR" as the second and third characters of MobileNo.
    static bool isGroup(const QString &mobileNo);
    static QString groupId(const QString &mobileNo) { return mobileNo.mid(3); }

    // The first name that begins with text, ignoring case; -1 for none.
    static int findFirstPrefix(const QStringList &names, const QString &text);
};
