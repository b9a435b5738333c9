#include "server/runtime/ShutdownSchedule.h"

#include <QStringList>

#include <cmath>

namespace {

ShutdownSchedule::Result invalid(qint32 number, const QString &description)
{
    ShutdownSchedule::Result r;
    r.valid = false;
    r.error = ErrorRecord{number, description, 0, QStringLiteral("CheckShutdownSchedule")};
    return r;
}

bool parseTime(const QString &text, QTime *time)
{
    const QString t = text.trimmed();
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime parsed = QTime::fromString(t, QLatin1String(format));
        if (parsed.isValid()) {
            *time = parsed;
            return true;
        }
    }
    return false;
}

} // namespace

ShutdownSchedule::Result ShutdownSchedule::CheckShutdownSchedule(const QString &text, const QDateTime &now,
                                                                 bool firstRun)
{
    Result r;
    if (text.isEmpty())
        return r;

    QStringList fields = text.split(u',');
    if (fields.size() == 3)
        fields << QStringLiteral("30");
    if (fields.size() < 4)
        return invalid(9, QStringLiteral("Subscript out of range"));

    const QString type = fields.at(0);
    if (type == QLatin1String("OT")) {
        const QString day = fields.at(1).trimmed();
        const QDate date = QDate::fromString(day.left(8), QStringLiteral("yyyyMMdd"));
        QTime time;
        if (day.size() < 8 || !date.isValid() || !parseTime(fields.at(2), &time))
            return invalid(13, QStringLiteral("Type mismatch"));
        const QDateTime moment(date, time);
        const qint64 ahead = now.secsTo(moment);
        if (ahead <= -1)
            r.clearColumn = true;
        else if (date == now.date())
            r.seconds = qint32(ahead);
    } else if (type == QLatin1String("DL")) {
        QTime time;
        if (!parseTime(fields.at(2), &time))
            return invalid(13, QStringLiteral("Type mismatch"));
        QDateTime moment(now.date(), time);
        if (now.secsTo(moment) <= -1)
            moment = QDateTime(now.date().addDays(1), time);
        r.seconds = qint32(now.secsTo(moment));
    }

    bool ok = false;
    const double warning = fields.at(3).trimmed().toDouble(&ok);
    if (!ok)
        return invalid(13, QStringLiteral("Type mismatch"));
    if (warning > 0) {
        const double rounded = std::nearbyint(warning); // halves to even
        if (rounded > 32767)
            return invalid(6, QStringLiteral("Overflow"));
        r.warning = qint16(rounded);
    }

    if (!firstRun && r.seconds > 0)
        r.timerValue = r.seconds - r.warning;
    return r;
}
