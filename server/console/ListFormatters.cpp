#include "server/console/ListFormatters.h"

#include "common/LogDate.h"
#include "util/clsUtility.h"

#include <QDateTime>

#include <optional>

namespace {

std::optional<qint64> number(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

bool isOne(const QVariant &value)
{
    return number(value) == 1;
}

QString withUnit(const QVariant &value, const QString &unit)
{
    return value.isNull() ? QString() : ListFormatters::text(value) + unit;
}

} // namespace

QString ListFormatters::text(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return logDateTime(value.toDateTime());
    return value.toString();
}

QString ListFormatters::credits(const QVariant &creditLimit, const QVariant &value)
{
    return number(creditLimit) == -1 ? QString() : text(value);
}

QString ListFormatters::yesNo(const QVariant &flag)
{
    return isOne(flag) ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString ListFormatters::enabledState(const QVariant &disabled)
{
    return isOne(disabled) ? QStringLiteral("Disabled") : QStringLiteral("Enabled");
}

QString ListFormatters::accountType(const QVariant &type)
{
    const QString t = text(type);
    if (t == QLatin1String("P"))
        return QStringLiteral("GSM");
    if (t == QLatin1String("S"))
        return QStringLiteral("SMPP");
    if (t == QLatin1String("H"))
        return QStringLiteral("HTTP");
    return {};
}

QString ListFormatters::runState(const QVariant &state)
{
    switch (number(state).value_or(-1)) {
    case 0: return QStringLiteral("Stopped");
    case 1: return QStringLiteral("Running");
    case 2: return QStringLiteral("Error");
    default: return {};
    }
}

QString ListFormatters::startup(const QVariant &startMode)
{
    return text(startMode) == QLatin1String("A") ? QStringLiteral("Automatic") : QStringLiteral("Manual");
}

QString ListFormatters::count(qint32 messages)
{
    return QString::number(messages);
}

QString ListFormatters::times(const QVariant &tries)
{
    return withUnit(tries, QStringLiteral("  times"));
}

QString ListFormatters::seconds(const QVariant &interval)
{
    return withUnit(interval, QStringLiteral("  seconds"));
}

QString ListFormatters::jobType(const QVariant &type)
{
    switch (number(type).value_or(0)) {
    case 1: return QStringLiteral("DB Fetch");
    case 2: return QStringLiteral("Text Fetch");
    default: return {};
    }
}

QString ListFormatters::prioritySortField(const QVariant &priority)
{
    return priority.isNull() ? QString() : clsUtility().Padl(text(priority), 8, QStringLiteral("0"));
}

QString ListFormatters::processorStatus(qint16 status)
{
    if (status == -1)
        return QStringLiteral("Error");
    if (status == 0)
        return QStringLiteral("Stopped");
    return QStringLiteral("Running");
}

QString ListFormatters::scheduleType(const QVariant &scheduleType)
{
    return text(scheduleType) == QLatin1String("O") ? QStringLiteral("Occurrence") : QStringLiteral("Recurrence");
}
