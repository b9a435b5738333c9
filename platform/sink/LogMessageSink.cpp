#include "platform/sink/LogMessageSink.h"

#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcMessageSink, "qova.messagebox")

LogMessageSink::LogMessageSink(Callback callback)
    : m_callback(std::move(callback))
{
}

void LogMessageSink::setCallback(Callback callback)
{
    QMutexLocker lock(&m_mutex);
    m_callback = std::move(callback);
}

int LogMessageSink::show(const QString &text, int style, const QString &title)
{
    Callback callback;
    {
        QMutexLocker lock(&m_mutex);
        callback = m_callback;
    }
    const int result = defaultResult(style);
    if (callback) {
        try {
            callback(text, style, title);
        } catch (...) {
            // A log writer never throws; a faulty callback must not either.
        }
        return result;
    }
    if (icon(style) == Critical)
        qCCritical(lcMessageSink).noquote() << title + QStringLiteral(": ") + text;
    else
        qCWarning(lcMessageSink).noquote() << title + QStringLiteral(": ") + text;
    return result;
}
