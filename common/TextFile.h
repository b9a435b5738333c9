#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a file the system reads (message files, import files, INI
// files): UTF-8 when the bytes start with a BOM or are valid UTF-8, else
// Windows-1252; and its lines.
namespace TextFile {

QString decode(const QByteArray &bytes);

// Lines ended by CR LF, LF or a lone CR; a final line end opens no line.
QStringList splitLines(const QString &text);

} // namespace TextFile
