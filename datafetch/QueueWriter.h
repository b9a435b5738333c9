#pragma once

#include "common/ErrorRecord.h"
#include "datafetch/QueueRow.h"

#include <QString>

#include <memory>

class DbCommand;
class DbConnection;

// The one prepared insert into SMS_MESSAGE_POOL of a job, with the job's
// connection, user, agent 9997 and job id on every row.
class QueueWriter
{
public:
    static constexpr qint32 AgentId = 9997;

    QueueWriter(DbConnection &server, const QString &serverDbType, qint32 accountId, qint32 userId, qint32 jobId);
    ~QueueWriter();

    // The statement for the server's DBType word; ORACLE reads the dates
    // with TO_DATE(?, 'YYYYMMDD').
    static QString insertSql(const QString &serverDbType);

    // Throws ErrorException when the statement cannot be prepared.
    void prepare();
    // Throws ErrorException when the row was not written.
    void insert(const QueueRow &row);
    // The id the last insert was given (MYSQL); invalid when not known.
    QVariant lastInsertId() const;

private:
    std::unique_ptr<DbCommand> m_command;
    QString m_dbType;
    qint32 m_accountId;
    qint32 m_userId;
    qint32 m_jobId;
};
