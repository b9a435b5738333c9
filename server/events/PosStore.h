#pragma once

#include <QList>
#include <QString>

// One entry of the two store lists of a POS task.
struct PosStore {
    QString key;
    QString name;
    QString alias;
    QString code;
    bool checked = false;

    bool operator==(const PosStore &) const = default;

    // ">> Select": copies the ticked stores whose name the allocated list
    // does not hold yet, unticked; then every store is unticked.
    static void select(QList<PosStore> &all, QList<PosStore> &allocated);
    // "<< Remove": drops the ticked allocated stores, unticks the rest.
    static void remove(QList<PosStore> &allocated);
    // "Mark All": the state for every store; false (the box unticked) for an
    // empty list.
    static bool markAll(QList<PosStore> &stores, bool checked);

    // The codes sorted as text, each followed by ",": compared with the codes
    // loaded to tell whether the allocation changed.
    static QString sortedCodes(const QList<PosStore> &allocated);
};
