#pragma once

#include "server/config/JobChecks.h"
#include "server/config/ValidationResult.h"

#include <QString>

#include <functional>

struct JobEditorState;

// The checks OK runs before a text-folder job is saved, with the creation
// (and write test) of missing folders the operator agrees to.
class TextJobValidator
{
public:
    struct Lookups {
        JobChecks::NameInUse nameInUse;
        std::function<bool(const QString &question)> askYesNo;
        std::function<bool(const QString &folder)> createFolder = &TextJobValidator::CreateNewFolder;
        std::function<bool(const QString &folder)> testFolderWrite = &TextJobValidator::TestFolderWrite;
    };

    explicit TextJobValidator(Lookups lookups) : m_lookups(std::move(lookups)) {}

    // Throws what the name look-up throws.
    ValidationResult ValidateTextJob(const JobEditorState &state) const;

    // One level: the parent must exist. A failure writes its error block.
    static bool CreateNewFolder(const QString &folder);
    static bool TestFolderWrite(const QString &folder);

private:
    std::optional<ValidationResult> ensureFolder(const QString &folder, const QString &question,
                                                 bool writeTest) const;

    Lookups m_lookups;
};
