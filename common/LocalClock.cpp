#include "common/LocalClock.h"

#include <limits>

LocalClock::Texts LocalClock::textsOf(const QDateTime &local)
{
    const QString time = local.toString(QStringLiteral("HH:mm:ss"));
    return Texts{local.date(),
                 local.toString(QStringLiteral("yyyyMMdd")),
                 time,
                 local.toString(QStringLiteral("dd/MM/yyyy")),
                 time.left(2) + time.mid(3, 2),
                 time.left(5)};
}

const LocalClock::Texts &LocalClock::now()
{
    struct Cache {
        qint64 second = std::numeric_limits<qint64>::min();
        Texts texts;
    };
    thread_local Cache cache;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cache.second) {
        cache.second = second;
        cache.texts = textsOf(QDateTime::fromMSecsSinceEpoch(second * 1000));
    }
    return cache.texts;
}
