#include "workers/common/ConnectionLog.h"

#include "common/LogFileNames.h"
#include "common/SecretMask.h"
#include "util/ErrorBlock.h"
#include "util/RotatingLog.h"

ConnectionLog::ConnectionLog(const QString &connectionName)
{
    setConnectionName(connectionName);
}

QString ConnectionLog::path(const QString &connectionName)
{
    return LogFileNames::connectionLogPath(connectionName);
}

void ConnectionLog::setConnectionName(const QString &connectionName)
{
    m_path = path(connectionName);
}

void ConnectionLog::write(const QString &line) const
{
    RotatingLog(m_path).write(line, true);
}

void ConnectionLog::writeErrorBlock(const ErrorRecord &error, const QString &text) const
{
    ErrorRecord masked = error;
    masked.description = maskSecrets(error.description);
    RotatingLog(m_path).writeLines(ErrorBlock::lines(masked, maskSecrets(text), ErrorBlock::Variant::WithoutSource), true);
}
