#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace QOVAMessageProcessor {

// The processor's handle on one keyword processing manager
// ("QOVARecvThreadMGR.Manager"), which runs on a thread of its own: every
// member is a synchronous call into that thread. Accept only queues, so it
// returns at once whatever the keyword processor's plug-in is doing.
class KeywordManager
{
public:
    virtual ~KeywordManager() = default;

    virtual void setLogFile(const QString &logFile) = 0;
    virtual void setVerboseMode(qint32 verboseMode) = 0;
    virtual qint32 Init(const QString &progId) = 0;
    virtual qint32 Accept(const QString &messageId, const QString &messageFrom, const QString &messageText,
                          const QString &messageSource) = 0;
    virtual void Hault() = 0;

    // A new manager; null with the reason when it cannot be created.
    using Factory = std::function<std::unique_ptr<KeywordManager>(QString *error)>;
    static std::unique_ptr<KeywordManager> create(QString *error);
};

} // namespace QOVAMessageProcessor
