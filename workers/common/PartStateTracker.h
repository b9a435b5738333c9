#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <list>
#include <optional>

// The state of a queue row sent in parts, from the state events of its
// parts, so that the row holds one state for the whole message: any failed
// part gives 2 (the first failed part's code); else a part still pending
// gives 1; else 3; once every part has its receipt, 4 when all are 4, else
// the first other receipt state in part order. SMSC_ID is the first part's.
// A try that failed stays failed: later events of its parts (a receipt for
// one that was sent) are kept but change the aggregate no more. Rows sent
// whole are one part. Only the current try of a row is kept, and only while
// events may still come: the owner forgets a row once awaitsEvents() is false
// or its receipt wait ended, and forgetOlderThan() bounds the rest.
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
        bool receiptAsked = false; // the submit asked for a delivery receipt
    };

    PartStateTracker() { m_clock.start(); }

    // Applies one event; the row's new aggregate when it changed, nullopt
    // when it did not, the try already failed, or the event belongs to an
    // older try than the one kept. A receipt for a row of which nothing is
    // held (forgotten after its wait) counts the row's other parts as sent,
    // so the row settles once each has its receipt.
    std::optional<Aggregate> apply(const Event &event) { return apply(event, m_clock.elapsed()); }
    // The same at atMs on the tracker's own clock (ms since it was made).
    std::optional<Aggregate> apply(const Event &event, qint64 atMs);

    // Drops the row (final, or nothing more to wait for).
    void forget(const QString &rowId);
    // Drops the rows without an event for more than ageMs; how many went.
    qsizetype forgetOlderThan(qint64 ageMs) { return forgetOlderThan(ageMs, m_clock.elapsed()); }
    qsizetype forgetOlderThan(qint64 ageMs, qint64 nowMs);
    bool contains(const QString &rowId) const { return m_rows.contains(rowId); }
    // An event of the row's current try asked for a receipt.
    bool receiptAsked(const QString &rowId) const;
    // A part of the row's current try still waits for its response, or for
    // the receipt it asked for: whatever its aggregate, a failed one too.
    bool awaitsEvents(const QString &rowId) const;
    qsizetype size() const { return m_rows.size(); }

    static Aggregate aggregate(const QList<qint32> &states, const QList<qint32> &codes, const QString &smscId,
                               qint32 tries);

private:
    struct Touch {
        QString rowId;
        qint64 atMs = 0;
    };
    using Touches = std::list<Touch>; // oldest event first

    struct Row {
        qint32 tries = 0;
        QList<qint32> states; // per part, 0 while no event came
        QList<qint32> codes;
        QString smscId;
        std::optional<Aggregate> written;
        bool receiptAsked = false;
        Touches::iterator touch;
    };
    QHash<QString, Row> m_rows;
    Touches m_touches;
    QElapsedTimer m_clock;
};
