#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One condition row of the task's filter grid, its cells by column key.
struct FilterCondition {
    QString CODE; // empty for a condition not yet stored
    QString KVS$TASKS_CODE;
    QString SEQ;
    QString JOIN_CONDITION;
    QString KVS$EVENT_VARS_NAME;
    QString OPERATOR;
    QString MULTISELECT;
    QString VALUE;

    bool operator==(const FilterCondition &) const = default;

    // The grid's column keys in the table's order, "FIXED" first.
    static const QStringList &columnKeys();
    // The cell of a key ("" for "FIXED" or an unknown key).
    QString cell(const QString &key) const;
    void setCell(const QString &key, const QString &text);

    // True exactly for "IN", compared as written.
    static bool IsMultiSelectOperator(const QString &operatorText) { return operatorText == QLatin1String("IN"); }
    // The 14 items of the operator list, the fourth empty.
    static QStringList operators();
    // The Value cell of an IN condition with that many values.
    static QString valueSummary(int count);
    // SEQ as a 16-bit number; throws 13 "Type mismatch" for another text.
    static qint16 seqNumber(const QString &seq);
    // A new condition after the given ones: the highest SEQ plus one, so a
    // number is never given twice after a removal.
    static FilterCondition added(const QList<FilterCondition> &conditions);
};
