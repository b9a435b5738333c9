#include "workers/common/WorkerClock.h"

#include <limits>

namespace {

void appendDigits(QString &out, int value, int width)
{
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

} // namespace

WorkerClock::Texts WorkerClock::textsOf(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    Texts texts;
    texts.date.reserve(8);
    appendDigits(texts.date, d.year(), 4);
    appendDigits(texts.date, d.month(), 2);
    appendDigits(texts.date, d.day(), 2);
    texts.time.reserve(8);
    appendDigits(texts.time, t.hour(), 2);
    texts.time.append(QLatin1Char(':'));
    appendDigits(texts.time, t.minute(), 2);
    texts.time.append(QLatin1Char(':'));
    appendDigits(texts.time, t.second(), 2);
    texts.dmy.reserve(10);
    appendDigits(texts.dmy, d.day(), 2);
    texts.dmy.append(QLatin1Char('/'));
    appendDigits(texts.dmy, d.month(), 2);
    texts.dmy.append(QLatin1Char('/'));
    appendDigits(texts.dmy, d.year(), 4);
    return texts;
}

const WorkerClock::Texts &WorkerClock::now()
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
