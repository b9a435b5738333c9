#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The messages a manager finished lately, each with its final AGENTSTAT, so
// that one offered again right after its completion (the processor's mark
// of the hand-off went with its connection) is recognised. Bounded by count
// and by age: the oldest are forgotten first.
class RecentlyFinished
{
public:
    RecentlyFinished(int maxCount, std::chrono::milliseconds maxAge) : m_maxCount(maxCount), m_maxAge(maxAge) {}

    void add(const QString &id, qint32 status);
    std::optional<qint32> statusOf(const QString &id);
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString id;
        qint32 status;
        QDeadlineTimer forgotten;
    };

    void prune();

    int m_maxCount;
    std::chrono::milliseconds m_maxAge;
    QList<Entry> m_entries; // oldest first
};
