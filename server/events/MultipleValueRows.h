#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The In-values of the "IN" conditions of the task open in the editor, one
// row per value, tied to their condition by SEQ; in memory only until the
// task is saved.
class MultipleValueRows
{
public:
    struct Row {
        qint32 FILTER_CODE = -1;
        qint32 SEQ = 0;
        QString EVENTVARIABLE;
        QString VALUE;
        bool operator==(const Row &) const = default;
    };

    const QList<Row> &rows() const { return m_rows; }
    void replaceAll(QList<Row> rows) { m_rows = std::move(rows); }
    void append(const Row &row) { m_rows.append(row); }

    void DeleteMultipleValues(qint32 seq);
    bool MultipleValueExists(qint32 seq) const;
    // The values of one condition, in their order.
    QList<Row> forSeq(qint32 seq) const;
    int countForSeq(qint32 seq) const { return int(forSeq(seq).size()); }

private:
    QList<Row> m_rows;
};
