#pragma once

#include <QString>

// A short name for a program folder, the same for every spelling of it: the
// first 24 hex digits of the SHA-256 of its canonical path (of its clean
// absolute path while it does not exist). Local socket names are built on it,
// so two installations never meet.
QString folderHash(const QString &programFolder);
