#pragma once

#include <QByteArray>
#include <QString>

// The fixed Windows-1252 table used wherever the system speaks of "ANSI" or
// byte text. 0x80-0x9F follow Windows-1252; its five unassigned bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, so every
// byte has exactly one character and back.
namespace Windows1252 {

// One character per byte; never fails.
QString toUnicode(const QByteArray &bytes);

// One byte per character. A character outside the table becomes '?' and, when
// ok is given, sets *ok to false (true otherwise).
QByteArray fromUnicode(const QString &text, bool *ok = nullptr);

// The byte for one character, or -1 when the table has none.
int byteFor(QChar c);

} // namespace Windows1252
