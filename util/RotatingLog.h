#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The system's log file rule, used by every log writer. With rotation on, a
// log path "folder/Server.log" is written as "folder/Server[01].log"; when that
// live file has grown past RolloverSize bytes, it is copied to
// "folder/Server_yyyyMMddhhmm.log" ("_2", "_3", ... when that archive exists)
// and emptied before the next line goes in. The name is split at its last "."
// inside the file name only; a name without one gets "[01]" and "_stamp" at
// its end. With rotation off the path itself is written and never rotated.
//
// Lines are UTF-8 ended by CR LF. The folder must exist. Writing never throws:
// a line that cannot be written gives false and one warning on stderr per path
// until a line to that path succeeds again. One process-wide mutex per live
// file is held across check, rollover and append, so threads sharing a log
// never lose or tear a line.
class RotatingLog
{
public:
    // A live file larger than this is rolled over before the next line.
    static constexpr qint64 RolloverSize = 1023999;

    // Resolves the path (a relative one against the current folder now) and
    // finds its mutex once, so a kept object writes a line without either.
    explicit RotatingLog(const QString &logFile, bool rotating = true);

    QString logFile() const { return m_logFile; }
    bool rotating() const { return m_rotating; }

    // The file lines go to: the live file, or the path itself without rotation.
    QString targetFileName() const;
    // The archive name for a rollover at the given time, before any "_2".
    QString archiveFileName(const QDateTime &when) const;

    // Appends one line (see stampedLine). False when it was not written.
    bool write(const QString &message, bool timeStamp = false) const;
    // Appends the lines one by one, each with its own rollover check; tries
    // every line and gives false when any was not written.
    bool writeLines(const QStringList &messages, bool timeStamp = false) const;

    // The message led by the log date and time and one blank when timeStamp is
    // set and the message is not blank (U+0020) after trimming; else unchanged.
    static QString stampedLine(const QString &message, bool timeStamp,
                               const QDateTime &when = QDateTime::currentDateTime());

    // The live file name for a log path with rotation on: part 1.
    static QString liveFileName(const QString &logFile);
    // The name of a part of a log: the part mark ("[01]" the live part, "[02]"
    // the older one) inserted where the live file's mark goes.
    static QString partFileName(const QString &logFile, int part);
    // Empties a part file under the mutex its writer holds, so no line is
    // torn; a missing file is left missing. False when it could not be emptied.
    static bool emptyFile(const QString &partFile);

private:
    struct NameParts {
        QString base;      // folder and file name up to its last "."
        QString extension; // the last "." and what follows, or empty
    };
    struct PathState; // one per target, for the life of the process
    static NameParts split(const QString &logFile);
    static std::shared_ptr<PathState> stateFor(const QString &target);
    bool append(const QString &line) const;

    QString m_logFile;
    bool m_rotating;
    bool m_noFileName;  // empty or a folder: nothing to write, warned once
    QString m_target;   // canonical target file, or the name as given without one
    std::shared_ptr<PathState> m_state; // shared by every writer of m_target
};
