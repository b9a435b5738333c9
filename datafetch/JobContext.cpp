#include "datafetch/JobContext.h"

#include "common/ProgramFolder.h"

JobContext::JobContext() : JobLogFile(programFilePath(QStringLiteral("QOVA.log"))) {}

void JobContext::log(const QString &message) const
{
    m_utility.WriteLog(JobLogFile, message, true, true);
}

void JobContext::logError(const ErrorRecord &error, const QString &text) const
{
    m_utility.LogError(JobLogFile, error, text, false, true);
}
