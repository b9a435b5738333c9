#pragma once

#include "datafetch/FetchJob.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DbCommand;
class DbConnection;
class DbResultSet;
class ReconnectingConnection;
class RowValidator;

// The job object of a database-table job: every poll interval it counts the
// waiting rows of the outside table, fetches one batch, queues each valid row
// and marks it taken. Lives on its job's thread.
class CFetchDB : public FetchJob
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
    QString FetchSQL() const { return m_fetchSql; }

    // One pass, as a timer tick runs it.
    void SendMessagesFromDB();

protected:
    void runPass() override { SendMessagesFromDB(); }

private:
    bool ReadJobINI(const QString &settingsText);
    bool CheckDBConnection(const QString &connectionString);
    bool CheckMessageSelection();
    // Checks the row, queues it and marks it as one step: the queued message
    // is committed only once the mark went through, and withdrawn when it did
    // not, so a row is never queued twice. 1 queued and marked; 0 rejected,
    // failed or withdrawn (the row stays waiting); -1 a connection was lost
    // (the row is due again).
    int InsertData(const DbResultSet &rows);

    Settled settleItem(const Settlement &step) override;

    // What finds one source row again: its id, else its fetched values.
    struct RowKey {
        QString id;
        QList<bool> nulls;
        QVariantList values; // the non-null ones, in column order
        QString pattern;     // one letter a column: N null, V value
    };
    // The row's item as a pending settlement keeps it: its id, else every
    // fetched value in column order.
    QVariantList rowItem(const DbResultSet &rows) const;
    RowKey rowKey(const QVariantList &item) const;
    // Marks the row taken, or with back sets it waiting again. False, with
    // the reason, when no row was changed.
    bool setRowStatus(const RowKey &key, bool back, QString *error);
    QVariantList fetchParameters() const;
    void failPass(const ErrorRecord &error);

    // Commands after their connection, so they are destroyed first.
    std::unique_ptr<ReconnectingConnection> m_source;
    std::unique_ptr<DbCommand> m_fetch;
    std::unique_ptr<DbCommand> m_count;
    std::unique_ptr<DbCommand> m_mark;
    std::unique_ptr<DbCommand> m_unmark;
    QHash<QString, std::shared_ptr<DbCommand>> m_markByValues; // by direction and Null pattern
    std::unique_ptr<RowValidator> m_validator;

    QString m_fetchSql;
    QString m_countSql;
    QStringList m_fetchedColumns; // distinct, for marking by values
    bool m_passRunning = false;
    qint64 m_skip = 0; // rows at the start of the order left waiting in this sweep

    QString m_sourceDbType;
    QString m_sourceConnectionString;
    QString m_sourceTable;
    QString m_statusColumn;
    QString m_idColumn;
    QStringList m_columnMap; // 26 values in FetchStatements::mappingKeys() order
    QString m_pollEvery;
    QString m_batchSize;
};
