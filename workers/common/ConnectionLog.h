#pragma once

#include "common/ErrorRecord.h"

#include <QString>

// A connection's own log: NAME + ".LOG" in the program folder, written under
// the rotating log rule with the date and time before each line. The name is
// LogFileNames::connectionLogPath, which the log viewer reads by.
class ConnectionLog
{
public:
    explicit ConnectionLog(const QString &connectionName = QString());

    // The one canonical log path of a connection; a NAME with separators or
    // ".." stays inside the program folder.
    static QString path(const QString &connectionName);

    void setConnectionName(const QString &connectionName);
    QString fileName() const { return m_path; }

    void write(const QString &line) const;
    // The workers' error block: the text, "Error Date/Time", number,
    // description and last system error; no source line.
    void writeErrorBlock(const ErrorRecord &error, const QString &text) const;

private:
    QString m_path;
};
