#pragma once

#include "common/ErrorRecord.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Apartment;
class QTimer;
class Worker;

// A worker being made ready without holding up its manager's thread: init
// (the plug-in's Init among it) runs on the worker's own thread, and its
// outcome comes back queued to this object's thread as finished(), or as a
// time-out failure once boundMs have passed, whichever is first.
class WorkerStart : public QObject
{
    Q_OBJECT

public:
    WorkerStart(std::shared_ptr<Apartment> worker, std::function<qint32(Worker &)> init, int boundMs,
                QObject *parent = nullptr);
    // A worker not taken is released without waiting: it may be inside Init.
    ~WorkerStart() override;

    // After finished(): init's result, or nullopt with error() saying why.
    std::optional<qint32> result() const { return m_result; }
    const ErrorRecord &error() const { return m_error; }
    std::shared_ptr<Apartment> takeWorker();

signals:
    void finished();

private:
    struct Reply;

    void finish(std::optional<qint32> result, const ErrorRecord &error);

    std::shared_ptr<Apartment> m_worker;
    std::shared_ptr<Reply> m_reply; // shared with the job on the worker's thread
    QTimer *m_bound;                // child
    bool m_over = false;
    std::optional<qint32> m_result;
    ErrorRecord m_error;
};
