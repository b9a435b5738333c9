#pragma once

#include <QDateTime>
#include <QString>

// The local date and time texts a worker stamps on its rows, notifications
// and log lines. They are converted once a second per thread: formatting a
// QDateTime costs more than the rest of a state event.
class WorkerClock
{
public:
    struct Texts {
        QString date;   // yyyyMMdd
        QString time;   // HH:mm:ss
        QString dmy;    // dd/MM/yyyy
    };

    // The texts of the current second.
    static const Texts &now();
    // The texts of a local date and time.
    static Texts textsOf(const QDateTime &local);
};
