#include "processor/RecvManagerClient.h"

#include "agents/recvmanager/Manager.h"
#include "platform/com/Apartment.h"
#include "platform/com/ServerHost.h"

namespace QOVAMessageProcessor {

std::unique_ptr<KeywordManager> KeywordManager::create(QString *error)
{
    std::shared_ptr<Apartment> apartment = Manager::create();
    if (!apartment || !apartment->isRunning()) {
        if (error)
            *error = apartment ? apartment->errorString() : QStringLiteral("The server has ended.");
        return nullptr;
    }
    return std::make_unique<RecvManagerClient>(std::move(apartment));
}

RecvManagerClient::RecvManagerClient(std::shared_ptr<Apartment> apartment) : m_apartment(std::move(apartment)) {}

RecvManagerClient::~RecvManagerClient()
{
    if (!Manager::host()->releaseApartment(m_apartment))
        m_apartment->stop();
}

void RecvManagerClient::check(bool ok, const char *member) const
{
    if (!ok)
        throw ErrorException(Apartment::Disconnected,
                             QStringLiteral("The keyword processing manager could not be reached (%1).")
                                 .arg(QString::fromLatin1(member)),
                             QString::fromLatin1(Manager::ProgID));
}

void RecvManagerClient::setLogFile(const QString &logFile)
{
    check(m_apartment->tryCall<Manager>([&](Manager &m) { m.setLogFile(logFile); }).ok, "LogFile");
}

void RecvManagerClient::setVerboseMode(qint32 verboseMode)
{
    check(m_apartment->tryCall<Manager>([&](Manager &m) { m.setVerboseMode(verboseMode); }).ok, "VerboseMode");
}

qint32 RecvManagerClient::Init(const QString &progId)
{
    const auto result = m_apartment->tryCall<Manager>([&](Manager &m) { return m.Init(progId); });
    check(result.ok, "Init");
    return result.value;
}

qint32 RecvManagerClient::Accept(const QString &messageId, const QString &messageFrom, const QString &messageText,
                                 const QString &messageSource)
{
    const auto result = m_apartment->tryCall<Manager>(
        [&](Manager &m) { return m.Accept(messageId, messageFrom, messageText, messageSource); });
    check(result.ok, "Accept");
    return result.value;
}

void RecvManagerClient::Hault()
{
    check(m_apartment->tryCall<Manager>([](Manager &m) { m.Hault(); }).ok, "Hault");
}

} // namespace QOVAMessageProcessor
