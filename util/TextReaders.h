#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Locale-free readers of numbers in text. The build has no locale of its own,
// so every component reads numbers the same way: "." is the only decimal
// separator, and there are no thousands separators, currency signs or
// hexadecimal forms.
namespace TextReaders {

// Removes U+0020 from both ends; tabs and line breaks stay.
QString trimBlanks(const QString &text);

// True when the text, blanks around allowed, is an optional sign, digits with
// an optional "." fraction (at least one digit in all) and, when
// allowExponent, an optional exponent ("e" or "E", optional sign, digits).
bool readsAsNumber(const QString &text, bool allowExponent = true);

// The number the text begins with (after leading blanks), 0 when none.
double valLeading(const QString &text);

// Rounds to the given number of decimals, halves to the even neighbour.
double roundHalfEven(double value, int decimals = 0);

// The date a value names: a driver's date or date-time value; or a text
// "yyyy-MM-dd", "yyyy/MM/dd" (optionally "T" or a blank and a time), or day
// first "d/M/yyyy", "d-M-yyyy", "d.M.yyyy" (optionally a blank and a time),
// the time "H:mm" or "H:mm:ss"; the day must exist. Nothing else is a date.
std::optional<QDate> readDate(const QVariant &value);

} // namespace TextReaders
