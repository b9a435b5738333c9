#pragma once

#include <QString>

// A template's text as it is stored and counted: line breaks as CR LF, each
// counting two characters, at most MaxLength in all. The editor's box holds
// plain line breaks and converts on load and save.
namespace templates::TemplateText {

constexpr int MaxLength = 450;
constexpr int MaxNameLength = 50;

QString toStored(const QString &editorText);
QString fromStored(const QString &storedText);
// The stored length of an editor text.
int storedLength(const QString &editorText);
// The editor text cut where its stored form would pass maxLength (a line
// break that no longer fits is cut whole).
QString capped(const QString &editorText, int maxLength = MaxLength);

// "(n Chars.)" after loading, "( n Chars.)" while typing.
QString countLabel(int length, bool typing);

} // namespace templates::TemplateText
