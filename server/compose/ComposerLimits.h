#pragma once

#include <QString>

// The length rules of one composed message. Lengths count UTF-16 units, the
// text's own length; a cut never splits a surrogate pair.
namespace ComposerLimits {

inline constexpr int DefaultLength = 160;
inline constexpr int UnicodeLength = 70;
inline constexpr int LongLength = 450;
inline constexpr int LongUnicodeLength = 196;

// MESSAGE_LENGTH of a connection: a positive whole number, else 160.
int connectionLength(const QString &messageLength);

// The most units one message may hold with these options.
int limit(bool flash, bool longMessage, bool unicode, int connLength);

// True when a character of the text has no byte of its own code in the
// single-byte code page.
bool needsUnicode(const QString &text);

inline int units(const QString &text) { return int(text.size()); }

// The longest head of the text within maxUnits that ends between characters.
QString fitHead(const QString &text, int maxUnits);

} // namespace ComposerLimits
