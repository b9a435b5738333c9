#pragma once

#include "common/ErrorRecord.h"

#include <QString>
#include <QStringList>

// The library's module data, one set per thread, so that sessions on
// different threads never share them: the session log file and the
// error-logging switch (the SessionLog of the thread's last CreateSession).
// Also the two writers every class of the library logs through.
class ModemLog
{
public:
    static QString logFileName();
    static void setLogFileName(const QString &fileName);
    static bool errorLogging();
    static void setErrorLogging(bool on);

    // Appends one line under the rotating log rule: the log date, one blank
    // and the message, or an empty line for a blank message. Never throws.
    static void writeLine(const QString &logFile, const QString &message);
    static void writeLines(const QString &logFile, const QStringList &messages);

    // The library's error block for a trapped failure, written into the
    // thread's session log when error logging is on and the log is named.
    // Callers pass "Error occured. Sub: <name>()". Never throws.
    static void LogSessionError(const QString &text, const ErrorRecord &error);
};
