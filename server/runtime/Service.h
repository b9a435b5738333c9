#pragma once

#include "common/ErrorRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The management program's own helpers: its message box, its server log
// lines and error blocks, the message counts, the hex form and small text
// helpers. None traps errors: failures go to the caller as ErrorException.
class Service
{
public:
    // The box through the process's message sink; the button pressed.
    static int ShowServerMessage(const QString &text, int style);

    // One line into the log under the rotating rule, no time stamp added.
    // False when it could not be written (log writers never throw).
    static bool AppendLogLine(const QString &logPath, const QString &text);
    // A progress line of the server log: the log date and time, then text.
    static bool LogLine(const QString &text);
    // The error block of `error` in the server log, each line led by the date
    // and time and one blank; with showBox, the text as a warning box first.
    static void LogErrorDetails(const QString &text, bool showBox, const ErrorRecord &error);
    // The same for the exception being handled (call inside a catch block).
    static void LogErrorDetails(const QString &text, bool showBox = false);
    // The record of the exception being handled (call inside a catch block).
    static ErrorRecord currentError();

    // Fills the five counters for a user ("U") or a connection ("A").
    static void CountMessagesByStatus(const QString &kind, qint32 id);

    static QString HexEncode(const QString &text);
    static QString HexDecode(const QString &hex); // throws 13 "Type mismatch"
    static QString PadZeros(const QString &text, int width); // throws 5 when too long
    static QDateTime DateOnly(const QDateTime &when);
    // KVS$EVENTS_CODE of the alert task, trimmed; "" when there is none.
    static QString GetTaskEventCode(const QString &taskCode);
};
