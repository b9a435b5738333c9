#pragma once

#include "common/ErrorRecord.h"
#include "impexp/ColumnMapping.h"
#include "impexp/ImpExpEnums.h"
#include "impexp/PreviewBuilder.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

class DbConnection;

namespace impexp {

// What the wizard hands the run.
struct ImportJob {
    QList<PreviewRow> rows;
    ImportToType target = SharedFolder;
    QString targetId = QStringLiteral("0");
    qint32 userId = 0;
    QString prefix;
    bool onlyIfNotPresent = false;
    QChar delimiter = u',';
    QString logFile;
    QString badFile;
};

struct ImportOutcome {
    enum End {
        NoRecords,       // nothing written
        InvalidFormat,   // nothing written
        GroupUnreadable, // nothing written; `error` says why
        Completed,
    };
    End end = Completed;
    qint32 total = 0;
    qint32 imported = 0;
    qint32 failed = 0;
    bool errors = false;
    ErrorRecord error;

    // The closing message (every one shown with style 48).
    QString message() const;
    // The early ends leave the window as it was.
    bool finished() const { return end == Completed; }
};

// The import run over the preview rows, on the target's connection: rows
// checked and stored one by one, the import log and the bad file written.
class ImportRunner
{
public:
    // progress(value, maximum) after the start and after every row.
    using Progress = std::function<void(int, int)>;

    // `mapping` takes the default mapping when it names no field.
    static ImportOutcome run(DbConnection &connection, const ImportJob &job, ColumnMappingRows &mapping,
                             const Progress &progress = {});

    // The same folder, the file's complete base name and ".bad".
    static QString badFileFor(const QString &sourceFile);
};

} // namespace impexp
