#include "server/events/PosStore.h"

#include <QStringList>

void PosStore::select(QList<PosStore> &all, QList<PosStore> &allocated)
{
    if (all.isEmpty())
        return;
    for (const PosStore &store : all) {
        if (!store.checked)
            continue;
        const bool held = std::any_of(allocated.cbegin(), allocated.cend(),
                                      [&](const PosStore &entry) { return entry.name == store.name; });
        if (held)
            continue;
        PosStore copy = store;
        copy.key = QStringLiteral("KEY") + QString::number(allocated.size() + 2) + store.key;
        copy.checked = false;
        allocated.append(copy);
    }
    markAll(all, false);
}

void PosStore::remove(QList<PosStore> &allocated)
{
    if (allocated.isEmpty())
        return;
    allocated.removeIf([](const PosStore &store) { return store.checked; });
    markAll(allocated, false);
}

bool PosStore::markAll(QList<PosStore> &stores, bool checked)
{
    if (stores.isEmpty())
        return false;
    for (PosStore &store : stores)
        store.checked = checked;
    return checked;
}

QString PosStore::sortedCodes(const QList<PosStore> &allocated)
{
    QStringList codes;
    for (const PosStore &store : allocated)
        codes << store.code;
    codes.sort();
    QString joined;
    for (const QString &code : codes)
        joined += code + QLatin1Char(',');
    return joined;
}
