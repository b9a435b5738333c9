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
