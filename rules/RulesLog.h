#pragma once

#include "common/ErrorRecord.h"

#include <QString>

// The rules component writes into the server log, each line prefixed with
// the component's name.
namespace RulesLog {
inline constexpr auto Prefix = "QOVAMessageRules: ";

QString logFile(); // QOVA.log in the program folder

// A time-stamped line: the prefix, then the text.
void write(const QString &text);
// The error block "QOVAMessageRules: Error occured. Sub: <sub>, Module:
// <module>" for the error being handled (call it inside a catch block);
// with showBox its text also shows as a warning.
void writeError(const QString &sub, const QString &module, bool showBox = false);
} // namespace RulesLog

#include <functional>

namespace RulesLog {
// Runs a window's handler; an error is logged as the block of sub and
// module and shown as a warning, and goes no further.
void guard(const char *sub, const char *module, const std::function<void()> &handler);
} // namespace RulesLog
