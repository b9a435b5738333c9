#pragma once

#include <QString>

#include <functional>
#include <optional>

// The checks of the template and folder editors, in their order; the first
// that fails gives its message and where the focus goes. nameUsed is asked
// with the trimmed name whether another record already has it.
namespace templates::EditorValidation {

enum class Focus { Name, Text, Unchanged };

struct Failure {
    QString message;
    Focus focus = Focus::Unchanged;
    bool operator==(const Failure &) const = default;
};

using NameUsed = std::function<bool(const QString &trimmedName)>;

std::optional<Failure> validateTemplate(const QString &name, const QString &text, const NameUsed &nameUsed);
std::optional<Failure> validateFolder(const QString &name, const NameUsed &nameUsed);

} // namespace templates::EditorValidation
