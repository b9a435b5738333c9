#include "platform/com/ServerHost.h"

#include <QHash>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

// Never destroyed: hosts held in other statics may end during static
// destruction, after a function-local table would already be gone.
QMutex &hostsMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QHash<qint32, std::weak_ptr<ServerHost>> &hosts()
{
    static auto *table = new QHash<qint32, std::weak_ptr<ServerHost>>;
    return *table;
}

std::atomic<qint32> nextHostId{1};

} // namespace

std::shared_ptr<ServerHost> ServerHost::create(const QString &programName)
{
    std::shared_ptr<ServerHost> host(new ServerHost(programName, nextHostId.fetch_add(1)));
    QMutexLocker lock(&hostsMutex());
    hosts().insert(host->m_id, host);
    return host;
}

std::shared_ptr<ServerHost> ServerHost::running(const QString &programName)
{
    // Function-local: the hosts end with the process's statics, as before.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<ServerHost>> current;
    QMutexLocker lock(&mutex);
    std::shared_ptr<ServerHost> &host = current[programName];
    if (!host || host->isEnded())
        host = create(programName);
    return host;
}

ServerHost::ServerHost(const QString &programName, qint32 id)
    : m_programName(programName), m_id(id)
{
}

ServerHost::~ServerHost()
{
    end();
}

std::shared_ptr<Apartment> ServerHost::createApartment(Apartment::Factory factory, const QString &name)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_ended)
            return nullptr;
    }
    auto apartment = std::make_shared<Apartment>(std::move(factory), name);
    if (!apartment->isRunning())
        return apartment;
    QMutexLocker lock(&m_mutex);
    if (m_ended) {
        // Ended while the object was being created.
        lock.unlock();
        apartment->stop();
        return nullptr;
    }
    m_apartments.push_back(apartment);
    return apartment;
}

bool ServerHost::releaseApartment(const std::shared_ptr<Apartment> &apartment)
{
    {
        QMutexLocker lock(&m_mutex);
        auto it = std::find(m_apartments.begin(), m_apartments.end(), apartment);
        if (it == m_apartments.end())
            return false;
        m_apartments.erase(it);
    }
    apartment->stop();
    return true;
}

QList<std::shared_ptr<Apartment>> ServerHost::apartments() const
{
    QMutexLocker lock(&m_mutex);
    return QList<std::shared_ptr<Apartment>>(m_apartments.begin(), m_apartments.end());
}

void ServerHost::end()
{
    QMutexLocker endLock(&m_endMutex);
    std::vector<std::shared_ptr<Apartment>> apartments;
    {
        QMutexLocker lock(&m_mutex);
        m_ended = true;
        apartments.swap(m_apartments);
    }
    {
        QMutexLocker lock(&hostsMutex());
        hosts().remove(m_id);
    }
    for (const auto &apartment : apartments)
        apartment->stop();
}

bool ServerHost::isEnded() const
{
    QMutexLocker lock(&m_mutex);
    return m_ended;
}

std::shared_ptr<ServerHost> ServerHost::find(qint32 processId)
{
    QMutexLocker lock(&hostsMutex());
    return hosts().value(processId).lock();
}

bool ServerHost::endProcess(qint32 processId)
{
    std::shared_ptr<ServerHost> host = find(processId);
    if (!host)
        return false;
    host->end();
    return true;
}
