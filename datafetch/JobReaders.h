#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Readers of source values shared by both job kinds. Numbers are read
// without a locale (TextReaders); dates and times in the fixed forms below.
namespace JobReaders {

// The default text when the value is Null (or missing), else the value.
QVariant NullToDefault(const QVariant &value, const QString &defaultText);

// "YYYYMMDDhhmmss" (exactly 14 digits) as "YYYY/MM/DD hh:mm:ss"; "" otherwise.
// No calendar check.
QString FormatCompactDateTime(const QString &text);

// Three ":"-separated parts whose leading numbers are hours 0-23, minutes and
// seconds 0-59 (a part without a leading number counts as 0).
bool IsValidTime(const QString &text);

// A driver's time or date-time value as "hh:mm:ss"; any other value as its
// text, blanks trimmed.
QString timeText(const QVariant &value);

// A time text of two or three ":"-separated parts written as "hh:mm:ss" from
// the parts' leading numbers ("7:05" gives "07:05:00"); other texts unchanged.
QString formatTime(const QString &text);

// The text is a whole number from low to high ("5", " 7 ", "5.0"), without
// exponent.
bool isWholeNumberInRange(const QString &text, int low, int high);

// The local time of day as "HH:mm:ss", for the "& time" of progress lines.
QString timeOfDay();

} // namespace JobReaders
