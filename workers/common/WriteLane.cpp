#include "workers/common/WriteLane.h"

WriteLane::WriteLane() : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("WorkerDatabaseWrites"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

WriteLane::~WriteLane()
{
    call([this] {
        m_statements.clear();
        m_connection.close();
    });
    m_thread.quit();
    m_thread.wait();
}

void WriteLane::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(job), Qt::QueuedConnection);
}

void WriteLane::call(const std::function<void()> &job)
{
    QMetaObject::invokeMethod(m_context.get(), job, Qt::BlockingQueuedConnection);
}
