#pragma once

#include "platform/sink/MessageSink.h"

#include <QList>
#include <QMutex>
#include <QQueue>

class QThread;

// The sink of tests: records every box and answers from a queue of results
// programmed by the test, else with the box's default button. Safe to call
// from any thread.
class TestMessageSink : public MessageSink
{
public:
    struct Call {
        QString text;
        int style = 0;
        QString title;
        QThread *thread = nullptr; // the thread that asked
    };

    int show(const QString &text, int style = Exclamation,
             const QString &title = QString::fromLatin1(DefaultTitle)) override;

    // The next boxes answer these results, one each, in this order.
    void enqueueResult(int result);
    void enqueueResults(const QList<int> &results);

    QList<Call> calls() const;
    int callCount() const;
    Call lastCall() const; // an empty Call when there was none
    QStringList texts() const;
    void clear(); // calls and programmed results

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    QQueue<int> m_results;
};
