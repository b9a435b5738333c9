#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbResultSet.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

// One background listing for a grid: start() runs the statement on a thread
// of its own, on a connection opened, used and closed there, and hands the
// rows over in chunks. The signals come queued on the thread that owns this
// object, the first chunk as soon as it is read, so the window never waits.
//
// Only the listing started last speaks: cancel(), a new start() and the
// destructor stop the running one at its next chunk, and whatever it had
// already sent and not yet delivered is dropped. The destructor waits for the
// stopped threads, so none outlives the object.
class GridListing : public QObject
{
    Q_OBJECT

public:
    explicit GridListing(QObject *parent = nullptr);
    ~GridListing() override;

    // Values are bound in order, one for each "?" of the statement.
    void start(const QString &connectionString, const QString &sql, const QVariantList &values = {},
               int chunkSize = 500);
    void cancel();
    // True from start() until finished() or failed() has been delivered.
    bool isRunning() const { return m_running; }

    // The bound of the progress values (the rows counted beforehand, which
    // rows added since may exceed); a negative count for none.
    void setMaximum(qint64 count) { m_maximum = count; }
    qint64 maximum() const { return m_maximum; }

    // For tests: waits until the listing started last has ended, then
    // delivers what it sent, so its signals have all come when this returns.
    void runSynchronously();

signals:
    void rowsArrived(const DbResultSet &rows);
    void progress(qint64 fetched); // rows so far, bounded by maximum()
    void finished();
    void failed(const ErrorRecord &error);

private:
    struct Run;

    // Queues `deliver` for the owner thread, dropped unless the run is the
    // current one by then.
    template <typename F> void post(const std::shared_ptr<Run> &run, F deliver);
    void work(const std::shared_ptr<Run> &run, const QString &connectionString, const QString &sql,
              const QVariantList &values, int chunkSize);
    void pruneFinishedThreads();

    std::shared_ptr<Run> m_current;
    std::vector<std::unique_ptr<QThread>> m_threads;
    qint64 m_maximum = -1;
    bool m_running = false;
};
