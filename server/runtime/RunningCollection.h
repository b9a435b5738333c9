#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class ComponentObject;

// A keyed collection in order of insertion, as the running components are
// kept: adding under a key that is there replaces nothing (remove first).
class RunningCollection
{
public:
    using Entry = QPair<QString, std::shared_ptr<ComponentObject>>;

    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    std::shared_ptr<ComponentObject> value(const QString &key) const;
    void add(const QString &key, std::shared_ptr<ComponentObject> object);
    // The entry's object, removed; null when there is none.
    std::shared_ptr<ComponentObject> take(const QString &key);
    QStringList keys() const;
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { m_entries.clear(); }

private:
    int indexOf(const QString &key) const;

    QList<Entry> m_entries;
};
