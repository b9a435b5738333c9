#include "processor/ProcessorLog.h"

#include "common/ProgramFolder.h"

namespace QOVAMessageProcessor {

ProcessorLog::ProcessorLog() : m_logFile(programFilePath(QString::fromLatin1(DefaultFileName))) {}

void ProcessorLog::write(const QString &message) const
{
    m_utility.WriteLog(m_logFile, message, true, true);
}

void ProcessorLog::error(const ErrorRecord &error, const QString &text) const
{
    m_utility.LogError(m_logFile, error, text, false, true);
}

} // namespace QOVAMessageProcessor
