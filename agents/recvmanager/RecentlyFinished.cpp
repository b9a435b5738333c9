#include "agents/recvmanager/RecentlyFinished.h"

void RecentlyFinished::add(const QString &id, qint32 status)
{
    m_entries.removeIf([&](const Entry &entry) { return entry.id == id; });
    m_entries.append(Entry{id, status, QDeadlineTimer(m_maxAge)});
    prune();
}

std::optional<qint32> RecentlyFinished::statusOf(const QString &id)
{
    prune();
    for (const Entry &entry : m_entries) {
        if (entry.id == id)
            return entry.status;
    }
    return std::nullopt;
}

void RecentlyFinished::prune()
{
    while (!m_entries.isEmpty() && (m_entries.size() > m_maxCount || m_entries.first().forgotten.hasExpired()))
        m_entries.removeFirst();
}
