#pragma once

#include <QString>

// The GSM 7-bit default alphabet with its extension table (3GPP TS 23.038
// 6.2.1 and 6.2.1.1) as one constant table of 138 entries: a character and
// its code text, "0" to "127" for the default alphabet and "27+n" for the ten
// extension characters. Position 27, the escape, carries no character.
// Public so that a send loop can count septets with the same table.
class GSMAlphabets
{
public:
    static constexpr int EntryCount = 138;

    // The code text of one character: "13" and "10" for CR and LF, the
    // entry's code text, "32" (the space) for a character outside the table;
    // "" with the error block for an empty argument.
    QString GSM_CharToDecimal(const QString &character) const;

    // The character of a code text ("65", "27+60"); CR and LF for 13 and 10;
    // " " for a code outside the table (27+n outside the ten extensions
    // included); "" with the error block for an empty argument or one that
    // neither reads as a number nor contains "27+".
    QString GSM_DecimalToChar(const QString &code) const;

    // The septets a text takes in the default alphabet: two for an extension
    // character, one for any other character (an unknown one goes out as a
    // space).
    static int septetCount(const QString &text);

    // The septets of one character (code point): {n} or {27, n}.
    static QList<int> septetsOf(char32_t character);
};
