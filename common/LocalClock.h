#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The local date and time texts stamped on rows, notifications, PDU records
// and log lines. They are converted once a second per thread: formatting a
// QDateTime costs more than the rest of a state event.
class LocalClock
{
public:
    struct Texts {
        QDate day;
        QString date;  // yyyyMMdd
        QString time;  // HH:mm:ss
        QString dmy;   // dd/MM/yyyy
        QString hhmm;  // HHmm
        QString hh_mm; // HH:mm
    };

    // The texts of the current second.
    static const Texts &now();
    // The texts of a local date and time.
    static Texts textsOf(const QDateTime &local);
};
