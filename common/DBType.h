#pragma once

#include <QString>

// The server and source database dialect words, compared upper-cased.
namespace DBType {
inline constexpr auto SqlServer = "SQL";
inline constexpr auto Oracle = "ORACLE";
inline constexpr auto MySql = "MYSQL";
inline constexpr auto FoxPro = "FOXPRO";

enum class Dialect { SqlServer, Oracle, MySql, Other };

// Upper-cases and classifies a stored word; anything unrecognised is Other.
Dialect dialectOf(const QString &word);
} // namespace DBType
