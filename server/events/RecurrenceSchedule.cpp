#include "server/events/RecurrenceSchedule.h"

#include "server/runtime/Service.h"

#include <QStringList>

namespace {

// The weekdays in the order the ERP expects them, with their form box.
struct DayWord {
    const char *word;
    RecurrenceForm::Day box;
};
constexpr DayWord DayWords[] = {
    {"MON", RecurrenceForm::Monday},   {"TUE", RecurrenceForm::Tuesday}, {"WED", RecurrenceForm::Wednesday},
    {"THU", RecurrenceForm::Thursday}, {"FRI", RecurrenceForm::Friday},  {"SAT", RecurrenceForm::Saturday},
    {"SUN", RecurrenceForm::Sunday},
};

void setTime(OracleScheduler &scheduler, const QTime &time)
{
    scheduler.setByHour(qint16(time.hour()));
    scheduler.setByMinute(qint16(time.minute()));
    scheduler.setBySecond(qint16(time.second()));
    scheduler.setInterval(1);
}

// Day from characters 1-2, month 4-5, year 7 on; invalid when no such day.
QDate storedDate(const QString &text)
{
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = text.mid(0, 2).toInt(&dayOk);
    const int month = text.mid(3, 2).toInt(&monthOk);
    const int year = text.mid(6).toInt(&yearOk);
    if (!dayOk || !monthOk || !yearOk)
        return {};
    return QDate(year, month, day);
}

std::optional<QTime> storedTime(const OracleScheduler &scheduler)
{
    const QTime time(scheduler.ByHour(), scheduler.ByMinute(), scheduler.BySecond());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString RecurrenceSchedule::dateText(const QDate &date)
{
    return Service::PadZeros(QString::number(date.day()), 2) + QLatin1Char('/')
        + Service::PadZeros(QString::number(date.month()), 2) + QLatin1Char('/')
        + Service::PadZeros(QString::number(date.year()), 4);
}

RecurrenceSchedule::Built RecurrenceSchedule::GetTaskScheduleString(const RecurrenceForm &form)
{
    Built built;
    try {
        OracleScheduler &scheduler = built.scheduler;
        scheduler.setFrequency(form.pattern + 1);
        if (form.pattern == RecurrenceForm::Hourly) {
            bool ok = false;
            const int interval = form.hourlyInterval.trimmed().toInt(&ok);
            if (!ok)
                throw ErrorException(13, QStringLiteral("Type mismatch"));
            if (interval < 1 || interval > 23) {
                built.warning = QStringLiteral("Hourly interval must be between 1 and 23.");
                built.focus = QStringLiteral("txtPatternHourlyInterval");
                return built;
            }
            scheduler.setInterval(interval);
        } else if (form.pattern == RecurrenceForm::Daily) {
            setTime(scheduler, form.dailyTime);
        } else {
            QStringList days;
            for (const DayWord &day : DayWords) {
                if (form.days.at(day.box))
                    days << QString::fromLatin1(day.word);
            }
            scheduler.setByDay(days.join(QLatin1Char(',')));
            setTime(scheduler, form.weeklyTime);
        }
        scheduler.setStartDate(dateText(form.startDate));
        if (form.range == RecurrenceForm::NoEndDate) {
            scheduler.setEndType(1);
            scheduler.setEndValue(QString());
        } else if (form.range == RecurrenceForm::EndAfter) {
            scheduler.setEndType(2);
            scheduler.setEndValue(form.endAfter);
        } else {
            scheduler.setEndType(3);
            scheduler.setEndValue(dateText(form.endBy));
        }
        built.text = scheduler.BuildString();
    } catch (const ErrorException &e) {
        built.text.clear();
        built.failed = true;
        built.error = e.record();
    }
    return built;
}

std::optional<RecurrenceForm> RecurrenceSchedule::ApplySchedule(const OracleScheduler &scheduler,
                                                                const RecurrenceForm &loaded)
{
    RecurrenceForm form = loaded;
    const qint32 frequency = scheduler.Frequency();
    if (frequency >= 1 && frequency <= 3)
        form.pattern = frequency - 1;
    if (frequency == 1) {
        const qint32 interval = scheduler.Interval();
        form.hourlyInterval = interval >= 1 && interval <= 23 ? QString::number(interval) : QStringLiteral("1");
    } else if (frequency == 2) {
        const auto time = storedTime(scheduler);
        if (!time)
            return std::nullopt;
        form.dailyTime = *time;
    } else if (frequency == 3) {
        for (const QString &part : scheduler.ByDay().split(QLatin1Char(','))) {
            for (const DayWord &day : DayWords) {
                if (part == QLatin1String(day.word))
                    form.days.at(day.box) = true;
            }
        }
        const auto time = storedTime(scheduler);
        if (!time)
            return std::nullopt;
        form.weeklyTime = *time;
    }
    const QDate start = storedDate(scheduler.StartDate());
    if (!start.isValid())
        return std::nullopt;
    form.startDate = start;
    if (scheduler.EndType() == 1) {
        form.range = RecurrenceForm::NoEndDate;
    } else if (scheduler.EndType() == 2) {
        form.range = RecurrenceForm::EndAfter;
        form.endAfter = scheduler.EndValue();
    } else if (scheduler.EndType() == 3) {
        const QDate end = storedDate(scheduler.EndValue());
        if (!end.isValid())
            return std::nullopt;
        form.range = RecurrenceForm::EndBy;
        form.endBy = end;
    }
    return form;
}
