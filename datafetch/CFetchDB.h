#pragma once

#include "common/ErrorRecord.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CTimeout;
class DbCommand;
class DbConnection;
class DbResultSet;
class JobContext;
class QueueWriter;
class RowValidator;

// The job object of a database-table job: every poll interval it counts the
// waiting rows of the outside table, fetches one batch, queues each valid row
// and marks it taken. Lives on its job's thread.
class CFetchDB : public QObject
{
    Q_OBJECT

public:
    explicit CFetchDB(JobContext &context, QObject *parent = nullptr);
    ~CFetchDB() override;

    // 1 when the job runs, 0 otherwise. settingsText is the job's JobSettings.
    qint16 StartDBJob(const QString &SystemUserid, qint32 JobID, const QString &JobName, qint32 OutAccount,
                      const QString &mStrDBtype, const QString &mStrDBcon, const QString &settingsText,
                      const QString &BatchSize);
    // Stops the timer, asks a running pass to end after its current row and
    // writes STATE 0; it does not wait for the pass.
    void StopDBJob();

    bool PassRunning() const { return m_passRunning; }
    bool StopRequested() const { return m_stopRequested; }
    QString FetchSQL() const { return m_fetchSql; }
    bool timerArmed() const;
    // The poll period the timer was armed with, in seconds.
    qint32 pollSeconds() const;

    // One pass, as a timer tick runs it.
    void SendMessagesFromDB();

signals:
    void OnDBJobError();

private slots:
    void objTimer_Timeout();

private:
    bool ReadJobINI(const QString &settingsText);
    bool CheckDBConnection(const QString &connectionString);
    bool CheckMessageSelection();
    // 1 queued, 0 rejected or failed.
    int InsertData(const DbResultSet &rows);
    // Throws when the row could not be marked.
    void markRow(const DbResultSet &rows);
    void writeState(int state);
    // STATE 2, the error block and OnDBJobError; the timer stays as the pass left it.
    void failPass(const ErrorRecord &error);

    JobContext &m_context;
    CTimeout *m_timer; // child

    std::unique_ptr<DbConnection> m_server;
    std::unique_ptr<DbConnection> m_source;
    std::unique_ptr<DbCommand> m_jobState;
    std::unique_ptr<QueueWriter> m_insert;
    std::unique_ptr<DbCommand> m_fetch;
    std::unique_ptr<DbCommand> m_count;
    std::unique_ptr<DbCommand> m_mark;
    QHash<QString, std::shared_ptr<DbCommand>> m_markByValues; // by Null pattern
    std::unique_ptr<RowValidator> m_validator;

    QString m_fetchSql;
    QString m_countSql;
    QStringList m_fetchedColumns; // distinct, for marking by values
    QString m_lastLabel;
    bool m_stopRequested = false;
    bool m_passRunning = false;

    qint32 m_jobId = 0;
    QString m_outAccount;
    QString m_systemUserid;
    QString m_serverDbType;
    QString m_sourceDbType;
    QString m_sourceConnectionString;
    QString m_sourceTable;
    QString m_statusColumn;
    QString m_idColumn;
    QStringList m_columnMap; // 26 values in FetchStatements::mappingKeys() order
    QString m_pollEvery;
    QString m_batchSize;
};
