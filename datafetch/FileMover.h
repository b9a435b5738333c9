#pragma once

#include <QString>

// Moves a file into a folder under its own name, replacing a file of that
// name atomically (rename(2)); across file systems it copies to a temporary
// name in the target, renames that, then removes the source.
namespace FileMover {
// False, with *error set, when the file is still where it was.
bool moveInto(const QString &sourcePath, const QString &targetFolder, QString *error = nullptr);
} // namespace FileMover
