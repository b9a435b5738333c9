#pragma once

#include <QString>

#include <functional>

class DbConnection;

namespace impexp {

struct ExportOutcome {
    bool noContacts = false; // nothing logged, the file left empty
    qint32 exported = 0;
    bool errors = false;

    // The closing message (style 48).
    QString message(const QString &destination) const;
};

// The export of contacts to a comma-delimited file: at a client the user's
// own, at the server every contact of the table.
class ExportRunner
{
public:
    using Progress = std::function<void(int, int)>;

    // The destination is created or emptied first.
    static ExportOutcome run(DbConnection &connection, bool atClient, qint32 userId, const QString &destination,
                             const QString &logFile, const Progress &progress = {});

    // Appends one line ended by CR LF (UTF-8), creating the file when missing;
    // false with *error when it could not be written.
    static bool AppendLine(const QString &path, const QString &text, QString *error = nullptr);
};

} // namespace impexp
