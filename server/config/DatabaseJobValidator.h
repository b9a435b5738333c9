#pragma once

#include "server/config/JobChecks.h"
#include "server/config/ValidationResult.h"

#include <QString>

struct JobEditorState;

// The checks OK runs before a database job is saved, in their fixed order;
// the first failing one gives its warning and the control to focus.
class DatabaseJobValidator
{
public:
    explicit DatabaseJobValidator(JobChecks::NameInUse nameInUse) : m_nameInUse(std::move(nameInUse)) {}

    // Throws what the name look-up throws.
    ValidationResult Validate_Data(const JobEditorState &state) const;

    // Whether a fetch control or identity column of that type suits the kind word.
    static bool typeAccepted(const QString &sourceDbType, const QString &type);
    // The warning for a column of the kind word; field is "STATUS" or "IDENTITY".
    static QString typeMessage(const QString &sourceDbType, const QString &field);

private:
    JobChecks::NameInUse m_nameInUse;
};
