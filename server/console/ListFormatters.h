#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

// The text of each column of the console's item lists, from the values as
// the database gives them. A Null value shows as an empty cell. Comparisons
// with letters are exact; those with numbers compare values.
class ListFormatters
{
public:
    // Any value as text: Null empty, a date and time in the log form.
    static QString text(const QVariant &value);

    // Users.
    // "Credits Available" and "Credits Used": empty when the limit is -1.
    static QString credits(const QVariant &creditLimit, const QVariant &value);
    static QString yesNo(const QVariant &flag);           // "Yes" for 1
    static QString enabledState(const QVariant &disabled); // "Disabled" for 1

    // Connections and jobs.
    static QString accountType(const QVariant &type); // "P" GSM, "S" SMPP, "H" HTTP
    static QString runState(const QVariant &state);   // 0 Stopped, 1 Running, 2 Error
    static QString startup(const QVariant &startMode); // "Automatic" for exactly "A"
    static QString count(qint32 messages);
    static QString times(const QVariant &tries);
    static QString seconds(const QVariant &interval);
    static QString jobType(const QVariant &type); // 1 DB Fetch, 2 Text Fetch

    // Rules: the hidden column whose text order is the numeric order.
    static QString prioritySortField(const QVariant &priority);

    // The message processor's Status answer.
    static QString processorStatus(qint16 status);

    // Events: "Occurrence" for "O", anything else (Null too) "Recurrence".
    static QString scheduleType(const QVariant &scheduleType);
};
