#pragma once

#include "platform/sink/MessageSink.h"

#include <QMutex>

#include <functional>

// The sink of threads and programs without a screen: it writes the box to the
// log (or hands it to a callback) and answers with the box's default button at
// once.
class LogMessageSink : public MessageSink
{
public:
    using Callback = std::function<void(const QString &text, int style, const QString &title)>;

    LogMessageSink() = default;
    explicit LogMessageSink(Callback callback);

    int show(const QString &text, int style = Exclamation,
             const QString &title = QString::fromLatin1(DefaultTitle)) override;

    // Replaces the Qt log output; an empty callback restores it.
    void setCallback(Callback callback);

private:
    mutable QMutex m_mutex;
    Callback m_callback;
};
