#include "bench/workers/BenchFetchJob.h"

#include "common/JobSettings.h"
#include "datafetch/CJob.h"
#include "datafetch/DataFetchServer.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"
#include "platform/db/DbConnection.h"

#include <QDeadlineTimer>
#include <QThread>

BenchFetchJob::BenchFetchJob() : m_db(std::make_unique<DbConnection>()) {}

BenchFetchJob::~BenchFetchJob()
{
    stop();
}

bool BenchFetchJob::start(const QString &connectionString)
{
    m_connection = connectionString;
    if (!m_db->open(connectionString)
        || !m_db->execute(QStringLiteral("CREATE TABLE BENCH_JOB_SOURCE (ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                         "STATUS INT NOT NULL DEFAULT 0, MSG VARCHAR(50), PHONE VARCHAR(20))"))) {
        m_error = QStringLiteral("the job's source table: ") + m_db->lastError();
        return false;
    }
    if (!m_db->execute(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, DATAPOLL_INTERVAL, MAX_MESSAGES) "
                                      "VALUES ('Bench job account', 'S', 5, 10)"))) {
        m_error = QStringLiteral("the job's account: ") + m_db->lastError();
        return false;
    }
    const qint64 accountId = scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT WHERE NAME = 'Bench job account'"));
    JobSettings::DatabaseJob d;
    d.dbType = QStringLiteral("MYSQL");
    d.connectionString = connectionString;
    d.tableName = QStringLiteral("BENCH_JOB_SOURCE");
    d.statusColumn = QStringLiteral("STATUS");
    d.idColumn = QStringLiteral("ID");
    d.mapping = {{QStringLiteral("MESSAGE_TEXT"), QStringLiteral("MSG")}, {QStringLiteral("MESSAGE_TO"), QStringLiteral("PHONE")}};
    d.every = QStringLiteral("1");
    if (!m_db->execute(QStringLiteral("INSERT INTO SMS_JOBS (NAME, TYPE, OUT_ACCOUNT_ID, SETTINGS) VALUES "
                                      "('Bench job', 1, ?, ?)"),
                       {accountId, JobSettings::databaseJobText(d)})) {
        m_error = QStringLiteral("the job's row: ") + m_db->lastError();
        return false;
    }
    m_jobId = int(scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_JOBS WHERE NAME = 'Bench job'")));
    m_job = DataFetchServer::createJob();
    const qint32 id = m_jobId;
    const QString con = connectionString;
    if (!m_job || m_job->call<CJob>([&](CJob &j) { return j.StartJob(id, QStringLiteral("MYSQL"), con, 1); }) != 1) {
        m_error = QStringLiteral("the database job did not start");
        return false;
    }
    return true;
}

bool BenchFetchJob::addRow()
{
    if (!m_db->execute(QStringLiteral("INSERT INTO BENCH_JOB_SOURCE (MSG, PHONE) VALUES (?, '4917001')"),
                       {QStringLiteral("job row %1").arg(m_added)}))
        return false;
    ++m_added;
    return true;
}

bool BenchFetchJob::reopen()
{
    return m_db->open(m_connection);
}

qint64 BenchFetchJob::scalar(const QString &sql, const QVariantList &values)
{
    const std::optional<DbResultSet> rows = m_db->query(sql, values);
    return rows && !rows->isEmpty() ? rows->value(0).toLongLong() : -1;
}

void BenchFetchJob::check(QStringList &failures, int waitMs)
{
    const QString queued = QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL WHERE JOB_ID = ?");
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()
           && (scalar(queued, {m_jobId}) < m_added || scalar(QStringLiteral("SELECT STATE FROM SMS_JOBS WHERE ID = ?"),
                                                             {m_jobId}) != 1))
        QThread::msleep(50);
    const qint64 rows = scalar(queued, {m_jobId});
    const qint64 distinct = scalar(QStringLiteral("SELECT COUNT(DISTINCT MESSAGE_TEXT) FROM SMS_MESSAGE_POOL WHERE JOB_ID = ?"),
                                   {m_jobId});
    if (rows != m_added || distinct != m_added)
        failures << QStringLiteral("database job: %1 rows queued (%2 distinct) of %3").arg(rows).arg(distinct).arg(m_added);
    const qint64 waiting = scalar(QStringLiteral("SELECT COUNT(*) FROM BENCH_JOB_SOURCE WHERE STATUS <> 1"));
    if (waiting != 0)
        failures << QStringLiteral("database job: %1 source rows not marked").arg(waiting);
    const qint64 state = scalar(QStringLiteral("SELECT STATE FROM SMS_JOBS WHERE ID = ?"), {m_jobId});
    if (state != 1)
        failures << QStringLiteral("database job: STATE %1, not 1").arg(state);
    if (m_job && m_job->call<CJob>([](CJob &j) { return j.JobError(); }))
        failures << QStringLiteral("database job: a pass failed");
}

void BenchFetchJob::stop()
{
    if (!m_job)
        return;
    m_job->call<CJob>([](CJob &j) { return j.StopJob(); });
    DataFetchServer::host()->releaseApartment(m_job);
    m_job.reset();
}
