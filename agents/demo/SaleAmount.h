#pragma once

#include <QString>

// A day's sales total as the ERP's format 'FM99,99,990.00' writes it: two
// decimals rounded half away from zero, groups of 2 above the last 3 digits,
// a leading "-" for a negative amount, no blanks; "0.00" for nothing or Null;
// 13 "#" when the amount needs more than seven integer digits. Works on the
// decimal text the database returns, never through a floating-point value.
class SaleAmount
{
public:
    static QString format(const QString &decimalText);
};
