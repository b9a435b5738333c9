#pragma once

#include "common/ErrorRecord.h"

#include <QString>

// The sample plug-in's own log: with rotation the lines go to "<base>[01]<ext>";
// once that file is longer than RolloverSize bytes it is copied over
// "<base>[02]<ext>" and emptied, so at most two files exist. One line per
// open and close, UTF-8, CR LF. Never throws: false when a line was not written.
class DemoLog
{
public:
    static constexpr qint64 RolloverSize = 511999;

    static bool write(const QString &logFile, const QString &text, bool timeStamp = true, bool rotating = true);
    // The error block: nine dated lines and an undated closing rule.
    static bool errorBlock(const QString &logFile, const ErrorRecord &error, const QString &text);

    static QString currentFile(const QString &logFile); // the "[01]" file
    static QString previousFile(const QString &logFile); // the "[02]" file
};
