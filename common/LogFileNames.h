#pragma once

#include <QString>

// The one name of each component log that is named after a record, shared by
// the component that writes it and the console's log viewer that reads it.
// Each is a file of the program folder; a NAME with separators, controls or
// ".." stays inside it (SafeFileName).
namespace LogFileNames {

// A connection worker's log: NAME + ".LOG" ("_.LOG" for an unusable NAME).
QString connectionLogPath(const QString &connectionName);
// A keyword processor's log: NAME + ".log" ("Service" + ID + ".log").
QString keywordProcessorLogPath(const QString &processorName, const QString &processorId);
// A data-fetching job's log: NAME + ".log" ("job_" + ID + ".log").
QString jobLogPath(const QString &jobName, const QString &jobId);

// The logs the console hands to the contact import and export.
QString importLogPath();
QString exportLogPath();

} // namespace LogFileNames
