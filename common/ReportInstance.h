#pragma once

#include <QString>

// The report program's running copy, found by a local socket named after
// its program folder: asked to come to the front, it answers "ok\n".
class ReportInstance
{
public:
    static constexpr int AnswerWaitMs = 1000;

    static QString serverName(const QString &programFolder);

    // True only when a running copy answered "ok\n" within one second.
    static bool raiseRunning(const QString &programFolder);
};
