#include "datafetch/JobContext.h"

#include "common/CTimeout.h"
#include "common/ProgramFolder.h"
#include "util/TextReaders.h"

JobContext::JobContext() : JobLogFile(programFilePath(QStringLiteral("QOVA.log"))) {}

void JobContext::log(const QString &message) const
{
    m_utility.WriteLog(JobLogFile, message, true, true);
}

void JobContext::logError(const ErrorRecord &error, const QString &text) const
{
    m_utility.LogError(JobLogFile, error, text, false, true);
}

void JobContext::armPollTimer(CTimeout &timer, const QString &every, const QString &source) const
{
    constexpr qint32 TypeMismatch = 13;
    if (!TextReaders::readsAsNumber(every))
        throw ErrorException(TypeMismatch, QStringLiteral("Type mismatch"), source);
    const double seconds = TextReaders::roundHalfEven(TextReaders::trimBlanks(every).toDouble());
    if (seconds < 1) {
        // A period below one second would never tick.
        log(QStringLiteral("Poll frequency must be at least 1 second."));
        throw ErrorException(TypeMismatch, QStringLiteral("Poll frequency must be at least 1 second."), source);
    }
    timer.setTimeOutValue(seconds > CTimeout::MaxTimeOutValue ? CTimeout::MaxTimeOutValue + 1 : qint32(seconds));
    if (!timer.StartTimer())
        throw ErrorException(timer.lastError());
}
