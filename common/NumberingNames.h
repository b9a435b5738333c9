#pragma once

#include <QString>
#include <QtGlobal>

// The names of the SMPP type-of-number and numbering-plan values as the
// editors and lists show them. Names compare exactly, case-sensitively; an
// unknown name gives 0. A number is looked up by its exact decimal text (no
// leading zeros or blanks); an unknown one gives the empty text. The NPI
// numbers are the stored values (16, 20, 24), not the wire codes.
qint16 TonFromName(const QString &name);
QString TonName(const QString &number);
qint16 NpiFromName(const QString &name);
QString NpiName(const QString &number);
