#include "templates/EditorValidation.h"

#include "util/TextReaders.h"

namespace templates::EditorValidation {

std::optional<Failure> validateTemplate(const QString &name, const QString &text, const NameUsed &nameUsed)
{
    const QString trimmedName = TextReaders::trimBlanks(name);
    if (trimmedName.isEmpty())
        return Failure{QStringLiteral("Please enter the Template Name."), Focus::Name};
    if (TextReaders::trimBlanks(text).isEmpty())
        return Failure{QStringLiteral("Please enter the Template Text."), Focus::Text};
    if (nameUsed(trimmedName))
        return Failure{QStringLiteral("A template with that name already exists. Please use a different template name."),
                       Focus::Name};
    return std::nullopt;
}

std::optional<Failure> validateFolder(const QString &name, const NameUsed &nameUsed)
{
    const QString trimmedName = TextReaders::trimBlanks(name);
    if (trimmedName.isEmpty())
        return Failure{QStringLiteral("Please enter the Folder Name."), Focus::Name};
    if (nameUsed(trimmedName))
        return Failure{
            QStringLiteral("A template folder with that name already exists. Please use a different folder name."),
            Focus::Unchanged};
    return std::nullopt;
}

} // namespace templates::EditorValidation
