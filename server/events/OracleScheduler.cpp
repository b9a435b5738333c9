#include "server/events/OracleScheduler.h"

#include "util/TextReaders.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace {

const QStringList FrequencyWords{QStringLiteral("HOURLY"), QStringLiteral("DAILY"), QStringLiteral("WEEKLY")};

// A whole number read from the leading digits of the value; nullopt when it
// falls outside [low, high].
std::optional<qint64> leadingWhole(const QString &value, qint64 low, qint64 high)
{
    if (TextReaders::trimBlanks(value).isEmpty())
        return 0;
    QString packed = value;
    packed.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    const double rounded = TextReaders::roundHalfEven(TextReaders::valLeading(packed));
    if (rounded < double(low) || rounded > double(high))
        return std::nullopt;
    return qint64(rounded);
}

} // namespace

void OracleScheduler::setFrequency(qint32 Frequency)
{
    m_frequency = Frequency;
    if (Frequency >= 1 && Frequency <= 3)
        m_frequencyWord = FrequencyWords.at(Frequency - 1);
}

QString OracleScheduler::BuildString() const
{
    return QStringLiteral("START=%1;FREQ=%2;INTERVAL=%3;BYDAY=%4;BYHOUR=%5;BYMINUTE=%6;BYSECOND=%7;ENDTYPE=%8;"
                          "ENDVALUE=%9;")
        .arg(m_startDate, m_frequencyWord, QString::number(m_interval), m_byDay, QString::number(m_byHour),
             QString::number(m_byMinute), QString::number(m_bySecond), QString::number(m_endType), m_endValue);
}

bool OracleScheduler::Parse(const QString &OracleScheduleString)
{
    constexpr qint64 ShortLow = std::numeric_limits<qint16>::min();
    constexpr qint64 ShortHigh = std::numeric_limits<qint16>::max();
    const QStringList pieces = OracleScheduleString.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        if (TextReaders::trimBlanks(piece).isEmpty())
            continue;
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0)
            return true;
        const QString key = TextReaders::trimBlanks(piece.left(equals)).toUpper();
        const QString value = piece.mid(equals + 1);

        if (key == QLatin1String("START")) {
            m_startDate = value.toUpper();
        } else if (key == QLatin1String("FREQ")) {
            const qsizetype index = FrequencyWords.indexOf(value.toUpper());
            if (index >= 0)
                setFrequency(qint32(index) + 1);
        } else if (key == QLatin1String("INTERVAL")) {
            const auto number =
                leadingWhole(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            if (!number)
                return true;
            m_interval = qint32(*number);
        } else if (key == QLatin1String("BYDAY")) {
            m_byDay = value.toUpper();
        } else if (key == QLatin1String("BYHOUR") || key == QLatin1String("BYMINUTE")
                   || key == QLatin1String("BYSECOND")) {
            const auto number = leadingWhole(value, ShortLow, ShortHigh);
            if (!number)
                return true;
            qint16 &member = key == QLatin1String("BYHOUR") ? m_byHour
                : key == QLatin1String("BYMINUTE")          ? m_byMinute
                                                            : m_bySecond;
            member = qint16(*number);
        } else if (key == QLatin1String("ENDTYPE")) {
            if (!TextReaders::readsAsNumber(value))
                return true;
            const double number = TextReaders::valLeading(TextReaders::trimBlanks(value));
            if (number == 1.0 || number == 2.0 || number == 3.0)
                m_endType = qint32(number);
        } else if (key == QLatin1String("ENDVALUE")) {
            m_endValue = value.toUpper();
        }
    }
    return false;
}
