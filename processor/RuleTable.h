#pragma once

#include <QList>
#include <QString>

#include <array>

namespace QOVAMessageProcessor {

// The active rules in evaluation order, as texts: one row per SMS_RULES row,
// its QUERYPARAM and ACTIONPARAM taken apart into 15 cells. An empty cell is
// an absent section.
class RuleTable
{
public:
    enum Column {
        RuleID,
        People,
        Accounts,
        Words,
        DateWindow,
        IgnoreIfService,
        DistUsers,
        ReplyText,
        AlertText,
        AlertNumbers,
        DeleteMessage,
        IgnoreFurtherRules,
        AllMessages,
        ReplyAccount,
        AlertAccount,
        ColumnCount
    };
    using Row = std::array<QString, ColumnCount>;

    // A row with every cell at its absent value.
    static Row emptyRow(const QString &ruleId);

    // Reads one stored rule exactly as the processor always has: the first
    // opening and the first closing tag from the start of the text, exact
    // case. False, with the reason, for a closing tag missing or before its
    // opening tag, a reply without ";" or an alert with fewer than two ";".
    static bool readRow(const QString &ruleId, const QString &queryParam, const QString &actionParam, Row &row,
                        QString *reason = nullptr);

    void clear() { m_rows.clear(); }
    void append(const Row &row) { m_rows.append(row); }
    qint32 count() const { return qint32(m_rows.size()); }
    const Row &row(qint32 index) const { return m_rows.at(index); }
    const QString &cell(qint32 index, Column column) const { return m_rows.at(index)[column]; }

private:
    QList<Row> m_rows;
};

} // namespace QOVAMessageProcessor
