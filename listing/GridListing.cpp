#include "listing/GridListing.h"

#include "platform/db/DbConnection.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

struct GridListing::Run {
    std::atomic_bool cancelled{false};
};

GridListing::GridListing(QObject *parent) : QObject(parent)
{
}

GridListing::~GridListing()
{
    cancel();
    for (const auto &thread : m_threads)
        thread->wait();
}

void GridListing::start(const QString &connectionString, const QString &sql, const QVariantList &values,
                        int chunkSize)
{
    cancel();
    pruneFinishedThreads();
    auto run = std::make_shared<Run>();
    m_current = run;
    m_running = true;
    std::unique_ptr<QThread> thread(QThread::create(
        [this, run, connectionString, sql, values, chunkSize] { work(run, connectionString, sql, values, chunkSize); }));
    thread->start();
    m_threads.push_back(std::move(thread));
}

void GridListing::cancel()
{
    if (m_current)
        m_current->cancelled = true;
    m_current.reset();
    m_running = false;
}

void GridListing::runSynchronously()
{
    if (!m_current || m_threads.empty())
        return;
    // the thread started last is the current run's
    m_threads.back()->wait();
    QCoreApplication::sendPostedEvents(this);
}

void GridListing::pruneFinishedThreads()
{
    std::erase_if(m_threads, [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); });
}

template <typename F> void GridListing::post(const std::shared_ptr<Run> &run, F deliver)
{
    QMetaObject::invokeMethod(
        this,
        [this, run, deliver = std::move(deliver)]() mutable {
            if (run == m_current && !run->cancelled)
                deliver();
        },
        Qt::QueuedConnection);
}

void GridListing::work(const std::shared_ptr<Run> &run, const QString &connectionString, const QString &sql,
                       const QVariantList &values, int chunkSize)
{
    const QString source = QStringLiteral("GridListing");
    DbConnection connection;
    if (!connection.open(connectionString)) {
        post(run, [this, error = ErrorRecord{-2147467259, connection.lastError(), 0, source}] {
            m_running = false;
            emit failed(error);
        });
        return;
    }
    DbFetchOptions options;
    options.chunkSize = chunkSize;
    options.chunkRows = [this, run](DbResultSet &&chunk) {
        if (run->cancelled)
            return false;
        post(run, [this, rows = std::move(chunk)] { emit rowsArrived(rows); });
        return true;
    };
    options.progress = [this, run](qint64 fetched, qint64) {
        post(run, [this, fetched] { emit progress(m_maximum >= 0 ? std::min(fetched, m_maximum) : fetched); });
    };
    const bool ok = connection.query(sql, values, options).has_value();
    const QString error = connection.lastError();
    connection.close();
    if (run->cancelled)
        return;
    if (ok) {
        post(run, [this] {
            m_running = false;
            emit finished();
        });
    } else {
        post(run, [this, record = ErrorRecord{-2147217900, error, 0, source}] {
            m_running = false;
            emit failed(record);
        });
    }
}
