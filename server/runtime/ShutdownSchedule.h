#pragma once

#include "common/ErrorRecord.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The scheduled shut-down read from SMS_SERVERSETTINGS.AUTOSHUTDOWN:
// "OT,yyyyMMdd,H:mm[:ss][,warning]" once on a day, "DL,,H:mm[:ss][,warning]"
// daily, the time on the 24-hour clock. Pure: the caller clears the column
// and arms the timer.
class ShutdownSchedule
{
public:
    struct Result {
        bool valid = true;       // false: malformed text, see error
        ErrorRecord error;
        qint32 seconds = 0;      // seconds to shut-down, 0 for none
        qint16 warning = 30;     // warning period in seconds
        bool clearColumn = false; // a one-time schedule that has passed
        // What the shut-down timer is armed with: seconds minus the
        // warning; 0 or less arms nothing (also on a first run).
        qint32 timerValue = 0;
    };

    static constexpr qint16 DefaultWarning = 30;

    static Result CheckShutdownSchedule(const QString &text, const QDateTime &now, bool firstRun);
};
