#pragma once

#include <QString>
#include <QtGlobal>

// One recurrence rule of an alert task and its ScheduleString, the text the
// ERP notification package reads from KVS$TASKS.SCHEDULE: nine "KEY=value;"
// items in a fixed order, values written as held.
class OracleScheduler
{
public:
    qint32 Frequency() const { return m_frequency; }
    // 1, 2 and 3 also set the frequency word; other numbers leave it.
    void setFrequency(qint32 Frequency);
    qint32 Interval() const { return m_interval; }
    void setInterval(qint32 Interval) { m_interval = Interval; }
    QString ByDay() const { return m_byDay; }
    void setByDay(const QString &Days) { m_byDay = Days; }
    qint16 ByHour() const { return m_byHour; }
    void setByHour(qint16 Hours) { m_byHour = Hours; }
    qint16 ByMinute() const { return m_byMinute; }
    void setByMinute(qint16 Minutes) { m_byMinute = Minutes; }
    qint16 BySecond() const { return m_bySecond; }
    void setBySecond(qint16 Seconds) { m_bySecond = Seconds; }
    QString StartDate() const { return m_startDate; }
    void setStartDate(const QString &StartDate) { m_startDate = StartDate; }
    qint32 EndType() const { return m_endType; }
    void setEndType(qint32 EndType) { m_endType = EndType; }
    QString EndValue() const { return m_endValue; }
    void setEndValue(const QString &EndValue) { m_endValue = EndValue; }

    QString BuildString() const;
    // Reads the text into the members without clearing them first; true when
    // an error stopped the reading (members read before it keep their values).
    bool Parse(const QString &OracleScheduleString);

private:
    qint32 m_frequency = 0;
    QString m_frequencyWord;
    qint32 m_interval = 0;
    QString m_byDay;
    qint16 m_byHour = 0;
    qint16 m_byMinute = 0;
    qint16 m_bySecond = 0;
    QString m_startDate;
    qint32 m_endType = 0;
    QString m_endValue;
};
