#pragma once

#include "common/ErrorRecord.h"

#include <QDateTime>
#include <QString>

// The session log of the calling thread: its path and switch are held once
// per thread and shared by the thread's sessions, the last value set wins.
// Lines go through CHelper::WriteLog (rotating, each non-blank line stamped).
// Nothing here throws: a line that cannot be written is dropped.
class SessionLog
{
public:
    static QString path();
    static void setPath(const QString &path);
    static bool enabled();
    static void setEnabled(bool on);

    // One line, when the switch is on and the path is not blank.
    static void write(const QString &line);

    // The error block: rule, "ERROR", rule, the text (left out when blank),
    // "Error Date/Time   : dd/MM/yyyy  HH:mm:ss", number, description, OS code,
    // rule; nothing with the switch off or a blank path.
    static void writeError(const QString &text, const ErrorRecord &error,
                           const QDateTime &when = QDateTime::currentDateTime());

    // The path CreateSession settles on: blank gives
    // <program folder>/<yyyyMMddHHmmss>log.txt, a bare name goes into the
    // program folder, anything with a "/" stays.
    static QString resolvedPath(const QString &path, const QDateTime &now = QDateTime::currentDateTime());

    // Connects the library's error reports of this thread to writeError.
    static void connectErrorSink();
};
