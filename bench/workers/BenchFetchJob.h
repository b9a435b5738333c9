#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Apartment;
class DbConnection;

// A database job that runs through a fault scenario beside the worker: its
// source table lives in the server database, and it queues to an account
// that no worker runs, so its rows stay apart from the scenario's. Rows are
// added before, during (they wait) and after the fault; check() then wants
// each queued exactly once and marked, STATE 1 and no failed pass.
class BenchFetchJob
{
public:
    BenchFetchJob();
    ~BenchFetchJob(); // stops and releases the job
    BenchFetchJob(const BenchFetchJob &) = delete;
    BenchFetchJob &operator=(const BenchFetchJob &) = delete;

    // Creates the table, the account and the job and starts it; false with
    // errorString() when one of them failed.
    bool start(const QString &connectionString);
    // A waiting source row; false while the server is away.
    bool addRow();
    // The bench's own connection, after the server came back.
    bool reopen();
    // Waits up to waitMs for every added row to be queued, then appends what
    // is wrong to failures.
    void check(QStringList &failures, int waitMs);
    void stop();

    QString errorString() const { return m_error; }

private:
    qint64 scalar(const QString &sql, const QVariantList &values = {});

    std::unique_ptr<DbConnection> m_db;
    std::shared_ptr<Apartment> m_job;
    QString m_connection;
    QString m_error;
    int m_jobId = 0;
    int m_added = 0;
};
