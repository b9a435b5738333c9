#pragma once

#include "platform/db/DbConnection.h"
#include "workers/common/GroupStatements.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// One more connection for a worker's group writes, with their statements,
// on a thread of its own: its share of a group is written while the other
// connections write theirs. The connection and statements belong to that
// thread; touch them only from jobs run there.
class WriteLane
{
public:
    WriteLane();
    ~WriteLane(); // closes the connection on its thread, then ends the thread
    WriteLane(const WriteLane &) = delete;
    WriteLane &operator=(const WriteLane &) = delete;

    // Runs job on the lane's thread after the jobs posted before; returns at once.
    void post(std::function<void()> job);
    // Runs job on the lane's thread and waits for it.
    void call(const std::function<void()> &job);

    DbConnection &connection() { return m_connection; }
    GroupStatements &statements() { return m_statements; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread while it runs
    DbConnection m_connection;
    GroupStatements m_statements{m_connection};
};
