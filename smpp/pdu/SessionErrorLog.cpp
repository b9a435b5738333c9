#include "smpp/pdu/SessionErrorLog.h"

namespace {
SessionErrorSink &threadSink()
{
    thread_local SessionErrorSink sink;
    return sink;
}
} // namespace

void setSessionErrorSink(SessionErrorSink sink)
{
    threadSink() = std::move(sink);
}

void LogSessionError(const QString &text, const ErrorRecord &error)
{
    if (const auto &sink = threadSink())
        sink(text, error);
}

SessionErrorCapture::SessionErrorCapture() : m_previous(threadSink())
{
    threadSink() = [this](const QString &text, const ErrorRecord &error) {
        if (!m_captured) {
            m_captured = true;
            m_first = error;
        }
        if (m_previous)
            m_previous(text, error);
    };
}

SessionErrorCapture::~SessionErrorCapture()
{
    threadSink() = std::move(m_previous);
}
