#include "workers/common/PartStateTracker.h"

PartStateTracker::Aggregate PartStateTracker::aggregate(const QList<qint32> &states, const QList<qint32> &codes,
                                                        const QString &smscId, qint32 tries)
{
    Aggregate a;
    a.smscId = smscId;
    a.tries = tries;
    for (int i = 0; i < states.size(); ++i) {
        if (states.at(i) == 2) {
            a.state = 2;
            a.errorCode = codes.at(i);
            return a;
        }
    }
    for (qint32 s : states) {
        if (s == 1 || s == 0) {
            a.state = 1;
            return a;
        }
    }
    bool allReceipts = true;
    for (qint32 s : states)
        allReceipts = allReceipts && s >= 4;
    if (!allReceipts) {
        a.state = 3;
        return a;
    }
    a.state = 4;
    for (qint32 s : states) {
        if (s != 4) {
            a.state = s;
            break;
        }
    }
    return a;
}

std::optional<PartStateTracker::Aggregate> PartStateTracker::apply(const Event &event, qint64 atMs)
{
    const int count = qMax(1, event.partCount);
    const int index = qBound(1, event.partNumber, count) - 1;
    auto it = m_rows.find(event.rowId);
    if (it != m_rows.end() && event.tries < it->tries)
        return std::nullopt; // a stale try
    if (it == m_rows.end() || event.tries > it->tries || it->states.size() != count) {
        const bool held = it != m_rows.end();
        Row fresh;
        fresh.tries = event.tries;
        // Nothing held of the row: only a sent part gets a receipt, so the
        // others were sent too.
        const bool lateReceipt = !held && event.state >= 4;
        fresh.states = QList<qint32>(count, lateReceipt ? 3 : 0);
        fresh.codes = QList<qint32>(count, 0);
        if (held) {
            fresh.touch = it->touch;
        } else {
            m_touches.push_back(Touch{event.rowId, atMs});
            fresh.touch = std::prev(m_touches.end());
        }
        it = m_rows.insert(event.rowId, fresh);
    }
    Row &row = *it;
    row.touch->atMs = atMs;
    m_touches.splice(m_touches.end(), m_touches, row.touch);
    row.receiptAsked = row.receiptAsked || event.receiptAsked;
    // A part in a receipt state is not taken back to 3 by a late response.
    if (!(row.states[index] >= 4 && event.state == 3))
        row.states[index] = event.state;
    row.codes[index] = event.errorCode;
    if (index == 0 && !event.smscId.isEmpty())
        row.smscId = event.smscId;
    if (count == 1 && row.smscId.isEmpty())
        row.smscId = event.smscId;

    if (row.written && row.written->state == 2)
        return std::nullopt; // the try failed: its state and code stand
    Aggregate now = aggregate(row.states, row.codes, row.smscId, row.tries);
    if (row.written && row.written->state == now.state && row.written->errorCode == now.errorCode
        && row.written->smscId == now.smscId)
        return std::nullopt;
    row.written = now;
    return now;
}

void PartStateTracker::forget(const QString &rowId)
{
    const auto it = m_rows.find(rowId);
    if (it == m_rows.end())
        return;
    m_touches.erase(it->touch);
    m_rows.erase(it);
}

qsizetype PartStateTracker::forgetOlderThan(qint64 ageMs, qint64 nowMs)
{
    qsizetype dropped = 0;
    while (!m_touches.empty() && nowMs - m_touches.front().atMs > ageMs) {
        m_rows.remove(m_touches.front().rowId);
        m_touches.pop_front();
        ++dropped;
    }
    return dropped;
}

bool PartStateTracker::receiptAsked(const QString &rowId) const
{
    const auto it = m_rows.constFind(rowId);
    return it != m_rows.constEnd() && it->receiptAsked;
}

bool PartStateTracker::awaitsEvents(const QString &rowId) const
{
    const auto it = m_rows.constFind(rowId);
    if (it == m_rows.constEnd())
        return false;
    for (qint32 s : it->states) {
        if (s == 0 || s == 1 || (s == 3 && it->receiptAsked))
            return true;
    }
    return false;
}
