#pragma once

#include "common/ErrorRecord.h"

#include <QString>

#include <functional>

// Where the library's classes report the failures they trap. The session
// connects the sink of its thread to the session log's error block writer;
// without a sink the report is dropped, as with session logging off.
using SessionErrorSink = std::function<void(const QString &text, const ErrorRecord &error)>;

// Installs the sink of the calling thread (an empty function removes it).
void setSessionErrorSink(SessionErrorSink sink);

// Writes the error block for a trapped failure through the thread's sink.
void LogSessionError(const QString &text, const ErrorRecord &error);

// While it lives, keeps the first error reported on the calling thread and
// passes every report on to the sink installed before it.
class SessionErrorCapture
{
public:
    SessionErrorCapture();
    ~SessionErrorCapture();
    SessionErrorCapture(const SessionErrorCapture &) = delete;
    SessionErrorCapture &operator=(const SessionErrorCapture &) = delete;

    bool captured() const { return m_captured; }
    const ErrorRecord &first() const { return m_first; }

private:
    SessionErrorSink m_previous;
    bool m_captured = false;
    ErrorRecord m_first;
};
