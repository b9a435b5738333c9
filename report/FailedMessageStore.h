#pragma once

#include "platform/db/DbCommand.h"
#include "platform/db/ReconnectingConnection.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The reset of failed messages in the queue, on a connection of its own. The
// update is guarded by the failed state, so a message that a worker has
// retried since the report was fetched is never queued again. A connection
// lost since the last update (a restart, a session the server dropped while
// the window stood idle) is found before the next update and opened again,
// once per update; an update that fails is never run a second time.
class FailedMessageStore
{
public:
    // An update after this long without one first checks the connection.
    static constexpr int ProbeIdleSeconds = 1;

    explicit FailedMessageStore(ReconnectingConnection::LogLine log = {});

    static inline const QString ResetStatement = QStringLiteral(
        "UPDATE SMS_MESSAGE_POOL SET MESSAGE_STATUS = 0 , TRY_COUNT =  0 WHERE ID = ? AND MESSAGE_STATUS = 2");

    // Opens the connection and prepares the update; ErrorException on failure.
    void prepare(const QString &connectionString);
    bool isPrepared() const { return m_command && m_command->isPrepared(); }

    // True when the message was failed and is unsent now, false when its
    // state had changed; ErrorException when the update fails.
    bool resetFailed(qint32 id);

private:
    ReconnectingConnection m_connection;
    std::unique_ptr<DbCommand> m_command; // after the connection: goes first
};
