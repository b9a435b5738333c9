#pragma once

#include <QString>

// How the result grid orders the texts of a column; each gives <0, 0 or >0.
namespace ReportSortRules {

// Numbers by value, "dd/MM/yyyy HH:mm:ss" dates by time, else text without
// regard to case: what a caption click on any column sorts by.
int generic(const QString &a, const QString &b);

// The recipient column: numbers of digits only first, in numeric order of
// any length (by length, then text), then every other text in text order.
int numbersFirst(const QString &a, const QString &b);

} // namespace ReportSortRules
