#include "common/LogFileNames.h"

#include "common/ProgramFolder.h"
#include "common/SafeFileName.h"

namespace LogFileNames {

QString connectionLogPath(const QString &connectionName)
{
    return programFilePath(SafeFileName(connectionName, QStringLiteral("_")) + QStringLiteral(".LOG"));
}

QString keywordProcessorLogPath(const QString &processorName, const QString &processorId)
{
    return programFilePath(SafeFileName(processorName, QStringLiteral("Service") + processorId) + QStringLiteral(".log"));
}

QString jobLogPath(const QString &jobName, const QString &jobId)
{
    return programFilePath(SafeFileName(jobName, QStringLiteral("job_") + jobId) + QStringLiteral(".log"));
}

QString importLogPath()
{
    return programFilePath(QStringLiteral("Import.log"));
}

QString exportLogPath()
{
    return programFilePath(QStringLiteral("Export.log"));
}

} // namespace LogFileNames
