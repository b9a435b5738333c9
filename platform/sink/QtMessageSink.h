#pragma once

#include "platform/sink/LogMessageSink.h"

// Shows the system's message boxes as QMessageBox on the GUI thread. Any other
// thread never waits for the GUI thread: its box goes to the log and it gets
// the box's default button at once.
class QtMessageSink : public MessageSink
{
public:
    int show(const QString &text, int style = Exclamation,
             const QString &title = QString::fromLatin1(DefaultTitle)) override;

    // Where boxes asked for off the GUI thread go.
    LogMessageSink &fallback() { return m_fallback; }

private:
    LogMessageSink m_fallback;
};
