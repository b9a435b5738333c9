#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace impexp {

// One line of the export file: the eight values, Null or empty as nothing,
// every other value in double quotes with its quotes doubled.
namespace ExportLineFormatter {

// FNAME, MNAME, LNAME, EMAIL, ADDRESS, MOBILENO, ORGANISATION, SEX.
const QStringList &columns();

QString line(const QVariantList &values);

} // namespace ExportLineFormatter

} // namespace impexp
