#include "platform/sink/TestMessageSink.h"

#include <QMutexLocker>
#include <QStringList>
#include <QThread>

int TestMessageSink::show(const QString &text, int style, const QString &title)
{
    QMutexLocker lock(&m_mutex);
    m_calls.append(Call{text, style, title, QThread::currentThread()});
    return m_results.isEmpty() ? defaultResult(style) : m_results.dequeue();
}

void TestMessageSink::enqueueResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_results.enqueue(result);
}

void TestMessageSink::enqueueResults(const QList<int> &results)
{
    QMutexLocker lock(&m_mutex);
    for (int result : results)
        m_results.enqueue(result);
}

QList<TestMessageSink::Call> TestMessageSink::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

int TestMessageSink::callCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_calls.size());
}

TestMessageSink::Call TestMessageSink::lastCall() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls.isEmpty() ? Call{} : m_calls.last();
}

QStringList TestMessageSink::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList texts;
    for (const Call &call : m_calls)
        texts.append(call.text);
    return texts;
}

void TestMessageSink::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
    m_results.clear();
}
