#pragma once

#include "processor/KeywordManager.h"

#include <memory>

class Apartment;

namespace QOVAMessageProcessor {

// A keyword processing manager of the "QOVARecvThreadMGR" host, on its own
// apartment thread; each member is a blocking call into that thread.
// Releasing the client releases the manager.
class RecvManagerClient : public KeywordManager
{
public:
    explicit RecvManagerClient(std::shared_ptr<Apartment> apartment);
    ~RecvManagerClient() override;

    void setLogFile(const QString &logFile) override;
    void setVerboseMode(qint32 verboseMode) override;
    qint32 Init(const QString &progId) override;
    qint32 Accept(const QString &messageId, const QString &messageFrom, const QString &messageText,
                  const QString &messageSource) override;
    void Hault() override;

private:
    // Raises the call's error, so that the caller's error path runs.
    void check(bool ok, const char *member) const;

    std::shared_ptr<Apartment> m_apartment;
};

} // namespace QOVAMessageProcessor
