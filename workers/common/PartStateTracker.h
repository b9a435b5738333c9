#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The state of a queue row sent in parts, from the state events of its
// parts, so that the row holds one state for the whole message: any failed
// part gives 2 (the first failed part's code); else a part still pending
// gives 1; else 3; once every part has its receipt, 4 when all are 4, else
// the first other receipt state in part order. SMSC_ID is the first part's.
// Rows sent whole are one part. Only the current try of a row is kept.
class PartStateTracker
{
public:
    struct Aggregate {
        qint32 state = 0;
        qint32 errorCode = 0;
        QString smscId;
        qint32 tries = 0;
    };

    struct Event {
        QString rowId;
        qint32 tries = 0;
        qint32 partCount = 1;  // 1 for a row sent whole
        qint32 partNumber = 1; // from 1
        qint32 state = 0;
        qint32 errorCode = 0;
        QString smscId;
    };

    // Applies one event; the row's new aggregate when it changed, nullopt
    // when it did not or the event belongs to an older try than the one kept.
    std::optional<Aggregate> apply(const Event &event);

    // Drops the row (final, or nothing more to wait for).
    void forget(const QString &rowId) { m_rows.remove(rowId); }
    bool contains(const QString &rowId) const { return m_rows.contains(rowId); }
    qsizetype size() const { return m_rows.size(); }
    // True when the aggregate is final: failed, or every part has a receipt
    // state, or every part is sent and none asked for a receipt.
    static bool isFinal(qint32 state) { return state == 2 || state >= 4; }

    static Aggregate aggregate(const QList<qint32> &states, const QList<qint32> &codes, const QString &smscId,
                               qint32 tries);

private:
    struct Row {
        qint32 tries = 0;
        QList<qint32> states; // per part, 0 while no event came
        QList<qint32> codes;
        QString smscId;
        std::optional<Aggregate> written;
    };
    QHash<QString, Row> m_rows;
};
