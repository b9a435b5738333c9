#pragma once

#include <QString>

// The reversible character substitution in which the ERP key keeps its
// connection text (and the ERP stand-in its installation password). Both
// alphabets order the same 93 characters, "!" to "~" without the apostrophe;
// they are the only copy in the code base, and every reader depends on them.
namespace Substitution {

QString plainAlphabet();
QString encodedAlphabet();

// Characters outside the alphabet (blank, apostrophe, controls, non-ASCII)
// are dropped.
QString encode(const QString &text);
QString decode(const QString &text);

// True when encode() keeps every character of the text.
bool keepsAll(const QString &text);

} // namespace Substitution
