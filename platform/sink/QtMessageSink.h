#pragma once

#include "platform/sink/LogMessageSink.h"

#include <QList>
#include <QPointer>

#include <atomic>

class QMessageBox;

// Shows the system's message boxes as QMessageBox on the GUI thread. Any other
// thread never waits for the GUI thread: its box goes to the log and it gets
// the box's default button at once. A box closed without a button pressed
// answers its way out, never the default: no answer is made up for the
// operator.
class QtMessageSink : public MessageSink
{
public:
    int show(const QString &text, int style = Exclamation,
             const QString &title = QString::fromLatin1(DefaultTitle)) override;
    // On the GUI thread. From then on every box goes to the log instead.
    void closeAll() override;

    // Where boxes asked for off the GUI thread go.
    LogMessageSink &fallback() { return m_fallback; }

private:
    LogMessageSink m_fallback;
    std::atomic<bool> m_closed = false;
    QList<QPointer<QMessageBox>> m_open; // GUI thread; the innermost last

};
