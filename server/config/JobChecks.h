#pragma once

#include "server/config/ValidationResult.h"

#include <QString>

#include <functional>
#include <optional>

struct JobEditorState;

// The checks both job types share, and the look-up they need.
namespace JobChecks {

// Whether a job of that trimmed name exists; throws on a database failure.
using NameInUse = std::function<bool(const QString &trimmedName)>;

// The poll interval the data fetching agent accepts: a number that rounds
// (halves to even) to at least one second.
bool intervalAccepted(const QString &every);

std::optional<ValidationResult> jobName(const JobEditorState &state);
std::optional<ValidationResult> interval(const JobEditorState &state, const QString &focus);
std::optional<ValidationResult> connection(const JobEditorState &state);
// Runs the look-up only when the name changed beyond letter case.
std::optional<ValidationResult> uniqueName(const JobEditorState &state, const NameInUse &nameInUse);

} // namespace JobChecks
