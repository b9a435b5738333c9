#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// One line of a delimited text file as fields, and back.
//
// Reading: a field whose first character is '"' is quoted; it runs to its
// closing quote, "" inside stands for one '"', delimiters inside are kept,
// and text after the closing quote up to the next delimiter is appended as it
// stands. A quote left open to the end of the line protects nothing: from
// that field on, the line is cut at every delimiter, and each field that
// starts with '"' loses its last character and then, unless only blanks are
// left, its first. Every other field is the text between two delimiters,
// untrimmed. An empty line has no fields.
namespace DelimitedText {

QStringList fields(const QString &line, QChar delimiter);

enum class Quoting {
    AsNeeded, // only a value the reader would not give back as it stands
    NonEmpty, // every non-empty value
};

// Joins the values with the delimiter; a quoted value has every '"' doubled.
QString join(const QStringList &values, QChar delimiter, Quoting quoting = Quoting::AsNeeded);

} // namespace DelimitedText
