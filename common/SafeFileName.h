#pragma once

#include <QString>

// A file name built from a record name (a connection's or a job's NAME) that
// stays inside its folder: path separators ('/', '\') and control characters
// become '_', and a name that is empty, "." or ".." gives fallback instead.
QString SafeFileName(const QString &recordName, const QString &fallback);
