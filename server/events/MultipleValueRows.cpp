#include "server/events/MultipleValueRows.h"

void MultipleValueRows::DeleteMultipleValues(qint32 seq)
{
    m_rows.removeIf([seq](const Row &row) { return row.SEQ == seq; });
}

bool MultipleValueRows::MultipleValueExists(qint32 seq) const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [seq](const Row &row) { return row.SEQ == seq; });
}

QList<MultipleValueRows::Row> MultipleValueRows::forSeq(qint32 seq) const
{
    QList<Row> found;
    for (const Row &row : m_rows) {
        if (row.SEQ == seq)
            found.append(row);
    }
    return found;
}
