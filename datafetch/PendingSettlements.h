#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The settlements a job still owes: items whose outcome a lost connection
// (or a step that failed) left open, one a source row or message file. They
// are kept in a file of the program folder, rewritten at every change, so
// that the next start of the same job finds them whatever ended this one.
class PendingSettlements
{
public:
    struct Step {
        QVariantList item;   // the job's own key of the row or file
        QString label;       // names the item in the log
        QVariant queueId;    // valid: the queue row to look up first
        bool queued = false; // once known (no look-up due): the message is queued
        bool operator==(const Step &) const = default;
    };

    explicit PendingSettlements(QString path = QString());

    // Reads the file; false, with the reason, when it cannot be read.
    bool load(QString *error);

    const QList<Step> &steps() const { return m_steps; }
    bool holds(const QVariantList &item) const;
    // Keeps the step in place of one for the same item. Both are false,
    // with writeError(), when the file could not be written.
    bool hold(const Step &step);
    bool drop(const QVariantList &item);
    QString writeError() const { return m_writeError; }

private:
    qsizetype indexOf(const QVariantList &item) const;
    bool save();

    QString m_path;
    QString m_writeError;
    QList<Step> m_steps;
};
