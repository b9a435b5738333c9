#include "report/FailedMessageStore.h"

#include "common/ErrorRecord.h"

namespace {

// The number a failing database call reports, as the data layer's callers do.
constexpr qint32 DatabaseError = -2147467259;
const auto Source = QStringLiteral("QOVAMessageReport");

} // namespace

FailedMessageStore::FailedMessageStore(ReconnectingConnection::LogLine log) : m_connection(std::move(log))
{
}

void FailedMessageStore::prepare(const QString &connectionString)
{
    m_command.reset();
    if (!m_connection.open(connectionString))
        throw ErrorException(DatabaseError, m_connection.lastError(), Source);
    m_command = std::make_unique<DbCommand>(m_connection.connection());
    if (!m_command->prepare(ResetStatement))
        throw ErrorException(DatabaseError, m_command->lastError(), Source);
}

bool FailedMessageStore::resetFailed(qint32 id)
{
    if (!m_command)
        throw ErrorException(DatabaseError, QStringLiteral("The reset command is not prepared."), Source);
    if (!m_connection.ensureOpen(ProbeIdleSeconds))
        throw ErrorException(DatabaseError, m_connection.lastError(), Source);
    if (!isPrepared())
        throw ErrorException(DatabaseError, QStringLiteral("The reset command is not prepared."), Source);
    if (!m_command->execute({id})) {
        const QString error = m_command->lastError();
        m_connection.checkLost(error); // a lost one is opened again by the next update
        throw ErrorException(DatabaseError, error, Source);
    }
    return m_command->rowsAffected() == 1;
}
