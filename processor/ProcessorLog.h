#pragma once

#include "common/ErrorRecord.h"
#include "util/clsUtility.h"

#include <QString>

namespace QOVAMessageProcessor {

// The processor's one log: progress lines with time stamp and rotation, and
// error blocks without a message box, through the utility object.
class ProcessorLog
{
public:
    static constexpr auto DefaultFileName = "QOVAMessageProcessor.log";

    ProcessorLog(); // the default file in the program folder

    QString logFile() const { return m_logFile; }
    void setLogFile(const QString &path) { m_logFile = path; }

    void write(const QString &message) const;
    void error(const ErrorRecord &error, const QString &text) const;

private:
    clsUtility m_utility;
    QString m_logFile;
};

} // namespace QOVAMessageProcessor
