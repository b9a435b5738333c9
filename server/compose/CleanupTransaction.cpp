#include "server/compose/CleanupTransaction.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"

void CleanupTransaction::run(const QString &connectionString, const QList<Step> &steps)
{
    const QString source = QStringLiteral("CleanupTransaction");
    DbConnection connection;
    if (!connection.open(connectionString))
        throw ErrorException(-2147467259, connection.lastError(), source);
    if (!connection.beginTransaction())
        throw ErrorException(-2147217900, connection.lastError(), source);
    for (const Step &step : steps) {
        DbCommand command(connection, step.sql);
        if (!command.isPrepared() || !command.executeBatch(step.rows)) {
            const QString error = command.lastError();
            connection.rollback();
            throw ErrorException(-2147217900, error, source);
        }
    }
    if (!connection.commit()) {
        const QString error = connection.lastError();
        connection.rollback();
        throw ErrorException(-2147217900, error, source);
    }
}
