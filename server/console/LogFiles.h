#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class IBaseData;

// What the log viewer reads and empties, without a window: which file a kind
// of log and a selected record name, its size as the viewer writes it, its
// text and its reset. Every name comes from its writer's rule (the server
// log path, LogFileNames, RotatingLog's part names), and only files of the
// program folder are touched.
class LogFiles
{
public:
    // In the order of the viewer's options.
    enum class Kind { Server, Connections, KeywordProcessors, Import, Export, Jobs };

    // One record of a kind's selection list.
    struct Entry {
        QString key;  // node type + ID: "AC12", "SV3", "JB7"
        QString name; // NAME, empty when Null
        QString type; // connections: TYPE; jobs: "DB Fetch" or "Text Fetch"
        QString id() const { return key.mid(2); }
    };

    // The caption of the selection list's column; empty for a kind without a list.
    static QString listCaption(Kind kind);
    // Connections and jobs carry a hidden "Type" column.
    static bool hasTypeColumn(Kind kind);
    // The records of a kind's list, in the order the data access gives them.
    // Throws ErrorException when they cannot be read.
    static QList<Entry> entries(Kind kind, IBaseData &data);

    // The base path of a log; empty for a list kind without an entry, and for
    // a path that is not a file of the program folder.
    static QString basePath(Kind kind, const std::optional<Entry> &entry = std::nullopt);

    // The part files of a log, the older first: "[02]", then "[01]"; none
    // for a path outside the program folder.
    static QStringList partFiles(const QString &basePath);
    // The parts a display shows, the older first: those that are files, else
    // the current part, which its writer creates next; the base path itself
    // when it has no parts.
    static QStringList shownParts(const QString &basePath);
    // The bytes of the parts that exist; a part whose size cannot be read
    // (a folder, say) counts as missing.
    static qint64 size(const QString &basePath);
    // "###0.0#" of the size in MB above 1048576 bytes, in KB above 1024, else
    // in Bytes, with the locale's decimal separator: "1.5 KB", "0.0 Bytes".
    static QString sizeText(qint64 bytes, const QLocale &locale = QLocale());
    // The parts' text, the older first; a missing part gives nothing. Each is
    // UTF-8 when it reads as such, else Windows-1252. Throws ErrorException
    // when a part that exists cannot be read.
    static QString loadText(const QString &basePath);
    // Empties the parts that exist, creating none; false at the first part
    // that could not be emptied.
    static bool reset(const QString &basePath);
};
