#include "platform/sink/MessageSink.h"

#include "platform/sink/LogMessageSink.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<MessageSink> &installedSink()
{
    static std::shared_ptr<MessageSink> sink = std::make_shared<LogMessageSink>();
    return sink;
}

// The object instance() hands out: it looks the installed sink up at every
// call and keeps it alive for the length of that call.
class ForwardingSink final : public MessageSink
{
public:
    int show(const QString &text, int style, const QString &title) override
    {
        return MessageSink::current()->show(text, style, title);
    }
    void closeAll() override { MessageSink::current()->closeAll(); }
};

} // namespace

QList<int> MessageSink::buttonResults(int style)
{
    switch (buttons(style)) {
    case OkCancel:
        return {Ok, Cancel};
    case AbortRetryIgnore:
        return {Abort, Retry, Ignore};
    case YesNoCancel:
        return {Yes, No, Cancel};
    case YesNo:
        return {Yes, No};
    case RetryCancel:
        return {Retry, Cancel};
    default: // OkOnly, and what no box knows shows as OK only
        return {Ok};
    }
}

int MessageSink::defaultResult(int style)
{
    const QList<int> results = buttonResults(style);
    const int index = defaultButtonIndex(style);
    // A default button beyond the box's buttons falls back to the first.
    return index < results.size() ? results.at(index) : results.first();
}

int MessageSink::wayOutResult(int style)
{
    const QList<int> results = buttonResults(style);
    for (int wayOut : {Cancel, No, Abort}) {
        if (results.contains(wayOut))
            return wayOut;
    }
    return results.first(); // OK only
}

MessageSink &MessageSink::instance()
{
    static ForwardingSink forwarding;
    return forwarding;
}

void MessageSink::setInstance(std::shared_ptr<MessageSink> sink)
{
    if (!sink)
        sink = std::make_shared<LogMessageSink>();
    std::shared_ptr<MessageSink> previous;
    {
        QMutexLocker lock(&sinkMutex());
        previous = std::exchange(installedSink(), std::move(sink));
    }
    // previous is released here, outside the lock
}

std::shared_ptr<MessageSink> MessageSink::current()
{
    QMutexLocker lock(&sinkMutex());
    return installedSink();
}
