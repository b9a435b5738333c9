#pragma once

#include <QString>

// One chosen recipient as the address book's picker hands it over, in text:
//   "SC|" id "|" name "|" number   a shared contact
//   "SG|" id "|" name "|"          a shared group
//   "RC|" code "|" name "|" number an ERP contact
// Names are written as stored, so a "|" may stand inside one: the name is
// whatever lies between the second and the last "|".
struct RecipientEntry {
    enum class Kind { Invalid, SharedContact, SharedGroup, ErpContact };

    Kind kind = Kind::Invalid;
    QString id;
    QString name;
    QString number;

    bool isValid() const { return kind != Kind::Invalid; }
    // "SC", "SG", "RC"; empty for an invalid entry.
    QString kindText() const;
    // Same kind and id: the same recipient, whatever its name and number.
    bool sameRecipient(const RecipientEntry &other) const { return kind == other.kind && id == other.id; }

    // Every field trimmed; a group carries no number. Empty when invalid.
    QString toText() const;
    // An unknown kind, or fewer than three "|", gives an invalid entry.
    static RecipientEntry fromText(const QString &text);

    // A shared contact's name: the parts trimmed, joined by single blanks,
    // empty parts left out.
    static QString contactName(const QString &first, const QString &middle, const QString &last);

    bool operator==(const RecipientEntry &) const = default;
};
