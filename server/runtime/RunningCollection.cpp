#include "server/runtime/RunningCollection.h"

#include "server/runtime/ComponentObject.h"

#include <QStringList>

int RunningCollection::indexOf(const QString &key) const
{
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (m_entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::shared_ptr<ComponentObject> RunningCollection::value(const QString &key) const
{
    const int i = indexOf(key);
    return i < 0 ? nullptr : m_entries.at(i).second;
}

void RunningCollection::add(const QString &key, std::shared_ptr<ComponentObject> object)
{
    if (!contains(key))
        m_entries.append({key, std::move(object)});
}

std::shared_ptr<ComponentObject> RunningCollection::take(const QString &key)
{
    const int i = indexOf(key);
    if (i < 0)
        return nullptr;
    return m_entries.takeAt(i).second;
}

QStringList RunningCollection::keys() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.first;
    return out;
}
