#pragma once

#include <QString>

#include <functional>

// The console's start and stop requests for a connection ("AC"), a job
// ("JB") or the message processor ("MP"): a stand-by window carries each out
// and leaves RequestResult, set to 0 before it opens. Another node type or a
// blank id returns at once and leaves RequestResult as it was, so a caller
// sets 0 before each call to read no earlier request's result.
class ServerRequests
{
public:
    // Shows the stand-by window for the request and returns once it closed;
    // by default a modal frmStatus.
    using Runner = std::function<void(const QString &action, const QString &kind, const QString &id,
                                      const QString &statusText)>;

    static void StartObject(const QString &nodeType, const QString &id, const QString &name);
    static void StopObject(const QString &nodeType, const QString &id, const QString &name);

    static void setRunner(Runner runner);

private:
    static void request(bool start, const QString &nodeType, const QString &id, const QString &name);
};
