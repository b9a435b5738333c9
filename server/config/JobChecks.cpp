#include "server/config/JobChecks.h"

#include "server/config/JobEditorState.h"
#include "util/TextReaders.h"

namespace JobChecks {

bool intervalAccepted(const QString &every)
{
    if (!TextReaders::readsAsNumber(every))
        return false;
    return TextReaders::roundHalfEven(TextReaders::trimBlanks(every).toDouble()) >= 1;
}

std::optional<ValidationResult> jobName(const JobEditorState &state)
{
    if (state.jobName.trimmed().isEmpty())
        return ValidationResult::failed(QStringLiteral("Please enter the Job Name."), QStringLiteral("txtJobName"));
    return std::nullopt;
}

std::optional<ValidationResult> interval(const JobEditorState &state, const QString &focus)
{
    if (!intervalAccepted(state.interval))
        return ValidationResult::failed(QStringLiteral("Job interval must be greater than zero."), focus);
    return std::nullopt;
}

std::optional<ValidationResult> connection(const JobEditorState &state)
{
    if (state.accountKey.isEmpty())
        return ValidationResult::failed(QStringLiteral("You must select a Connection for sending messages."),
                                        QStringLiteral("lvwOutAccount"));
    return std::nullopt;
}

std::optional<ValidationResult> uniqueName(const JobEditorState &state, const NameInUse &nameInUse)
{
    const QString name = state.jobName.trimmed();
    if (name.toUpper() == state.LoadedJobName.toUpper())
        return std::nullopt;
    if (nameInUse(name))
        return ValidationResult::failed(
            QStringLiteral("A Job already exists in this name, please select a different name."),
            QStringLiteral("txtJobName"));
    return std::nullopt;
}

} // namespace JobChecks
