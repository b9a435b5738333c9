#pragma once

#include <QString>

#include <optional>

// The "hex form" in which connection strings are stored: four upper-case
// hexadecimal digits per UTF-16 code unit, no separators.
namespace HexForm {

QString encode(const QString &text);

// Reads groups of four digits from the start (a shorter last group too,
// either letter case). std::nullopt when a group is not hexadecimal.
std::optional<QString> decode(const QString &hex);

} // namespace HexForm
