#include "bench/workers/SmppReceiveBench.h"

#include "bench/workers/BenchWorker.h"
#include "bench/workers/ProcessUsage.h"
#include "bench/workers/SendBenchQueue.h"
#include "testing/smsc/SmscPeer.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using ProcessUsage::cpuSeconds;
using ProcessUsage::peakRssMb;

namespace {

constexpr int TextWidth = 150;

// The peer's text of its i-th deliver_sm: its own token "#i#", so that the
// statement log tells which statements carried it, then filler.
QString partText(qint64 pdu)
{
    static const QString filler = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    QString t = QStringLiteral("#%1#").arg(pdu);
    while (t.size() < TextWidth)
        t += filler;
    t.truncate(TextWidth);
    return t;
}

// Which deliver_sm carry which message, as the peer's flood numbers them.
struct Layout {
    std::vector<qint64> firstPdu;  // per message
    std::vector<quint8> parts;     // per message
    std::vector<qint64> messageOf; // per deliver_sm: its message where it is the first part, else -1
    qint64 pdus = 0;

    explicit Layout(const SmppReceiveBench::Options &o)
    {
        firstPdu.reserve(o.rows);
        parts.reserve(o.rows);
        for (qint64 k = 0; k < o.rows; ++k) {
            const int n = o.longEvery > 0 && k % o.longEvery == o.longEvery - 1 ? SmppReceiveBench::Parts : 1;
            firstPdu.push_back(pdus);
            parts.push_back(quint8(n));
            pdus += n;
        }
        messageOf.assign(pdus, -1);
        for (qint64 k = 0; k < o.rows; ++k)
            messageOf[firstPdu[k]] = k;
    }

    QString text(qint64 message) const
    {
        QString t;
        for (int p = 0; p < parts[message]; ++p)
            t += partText(firstPdu[message] + p);
        return t;
    }
};

const QRegularExpression &tokenPattern()
{
    static const QRegularExpression token(QStringLiteral("#(\\d+)#"));
    return token;
}

// When each deliver_sm's first commit ended (epoch ms; infinity when none),
// from the statement log: per server session in order, a statement outside a
// transaction commits at its own end, one inside at the end of the COMMIT
// that closes it.
std::vector<double> commitEnds(QSqlQuery &log, qint64 pdus)
{
    struct Session {
        bool inTransaction = false;
        bool autocommit = true;
        QList<qint64> pending;
    };
    QHash<qint64, Session> sessions;
    std::vector<double> ends(pdus, std::numeric_limits<double>::infinity());
    auto committed = [&](const QList<qint64> &tokens, double at) {
        for (const qint64 t : tokens) {
            if (t >= 0 && t < pdus)
                ends[t] = std::min(ends[t], at);
        }
    };
    while (log.next()) {
        Session &s = sessions[log.value(0).toLongLong()];
        const QString sql = log.value(1).toString();
        const double end = log.value(2).toString().toDouble() * 1000.0;
        const QString head = sql.left(40).simplified().remove(QLatin1Char(' ')).toUpper();
        if (head.startsWith(QLatin1String("STARTTRANSACTION")) || head.startsWith(QLatin1String("BEGIN"))) {
            s.inTransaction = true;
        } else if (head.startsWith(QLatin1String("SETAUTOCOMMIT="))) {
            s.autocommit = head.startsWith(QLatin1String("SETAUTOCOMMIT=1"));
            if (s.autocommit) {
                committed(s.pending, end);
                s.pending.clear();
            }
        } else if (head.startsWith(QLatin1String("COMMIT"))) {
            committed(s.pending, end);
            s.pending.clear();
            s.inTransaction = false;
        } else if (head.startsWith(QLatin1String("ROLLBACK"))) {
            s.pending.clear();
            s.inTransaction = false;
        } else {
            QList<qint64> tokens;
            for (auto m = tokenPattern().globalMatch(sql); m.hasNext();)
                tokens << m.next().captured(1).toLongLong();
            if (s.inTransaction || !s.autocommit)
                s.pending << tokens;
            else
                committed(tokens, end);
        }
    }
    return ends;
}

} // namespace

SmppReceiveBench::Result SmppReceiveBench::run(const Options &o, SmscPeer &peer)
{
    Result r;
    r.rows = o.rows;
    SendBenchQueue queue;
    if (!queue.open(o.connection) || (o.durable && !queue.setDurableCommits())) {
        r.error = queue.errorString();
        return r;
    }
    const qint32 account = queue.addAccount(peer.port(), {{"BIND_MODE", "Receiver"}});
    if (account == 0) {
        r.error = queue.errorString();
        return r;
    }
    // every statement with its end, for the sessions opened from now on (the worker's)
    if (!queue.exec(QStringLiteral("SET GLOBAL slow_query_log = 0"))
        || !queue.exec(QStringLiteral("TRUNCATE TABLE mysql.slow_log"))
        || !queue.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"))
        || !queue.exec(QStringLiteral("SET GLOBAL long_query_time = 0"))
        || !queue.exec(QStringLiteral("SET GLOBAL slow_query_log = 1"))) {
        r.error = queue.errorString();
        return r;
    }
    QTemporaryDir answersDir;
    const QString answersFile = answersDir.filePath(QStringLiteral("answers"));

    BenchWorker worker;
    if (!worker.isRunning() || worker.start(o.connection, account) != 1) {
        r.error = worker.errorString();
        return r;
    }
    r.rssBeforeMb = peakRssMb();
    const double cpuBefore = cpuSeconds();
    const qsizetype from = peer.eventCount();
    const QJsonObject ack = peer.command({{"cmd", "flood"},
                                          {"count", o.rows},
                                          {"long_every", o.longEvery},
                                          {"width", TextWidth},
                                          {"fields", QJsonObject{{"source_addr", "4917000"}, {"destination_addr", "1234"}}},
                                          {"window", o.window},
                                          {"answers_file", answersFile}});
    std::optional<QJsonObject> done;
    if (ack.value("ok").toBool())
        done = peer.waitForEvent([](const QJsonObject &e) { return e.value("event") == "flood_done"; },
                                 int(std::min<qint64>(60000 + o.rows * 2, std::numeric_limits<int>::max())), from);
    r.cpuSeconds = cpuSeconds() - cpuBefore;
    r.peakRssMb = peakRssMb();
    worker.stop();
    queue.exec(QStringLiteral("SET GLOBAL slow_query_log = 0"));
    if (!ack.value("ok").toBool()) {
        r.error = QStringLiteral("the peer refused the flood: ") + ack.value("error").toString();
        return r;
    }
    if (!done) {
        r.error = QStringLiteral("the peer did not end the flood in time");
        return r;
    }
    if (!done->value("ok").toBool())
        r.error = QStringLiteral("the flood ended early: ") + done->value("error").toString();
    r.refused = done->value("refused").toInteger();
    r.seconds = (done->value("last_answer_ms").toDouble() - done->value("first_sent_ms").toDouble()) / 1000.0;

    // From here on the benchmark's own memory no longer counts.
    const Layout layout(o);
    r.pdus = layout.pdus;
    auto fault = [&](const QString &what) {
        if (r.firstFault.isEmpty())
            r.firstFault = what;
    };
    QSqlQuery stored(queue.database());
    stored.setForwardOnly(true);
    stored.prepare(QStringLiteral("SELECT MESSAGE_TEXT, MSG_ALLRECVD FROM SMS_MESSAGE_POOL_IN WHERE ACCOUNT_ID = ?"));
    stored.addBindValue(account);
    if (!stored.exec()) {
        r.error = QStringLiteral("the stored messages did not read");
        return r;
    }
    std::vector<int> copies(o.rows, 0);
    while (stored.next()) {
        ++r.stored;
        const QString text = stored.value(0).toString();
        const QRegularExpressionMatch m = tokenPattern().match(text);
        const qint64 pdu = m.hasMatch() ? m.captured(1).toLongLong() : -1;
        const qint64 message = pdu >= 0 && pdu < layout.pdus ? layout.messageOf[pdu] : -1;
        if (message < 0 || text != layout.text(message) || stored.value(1).toInt() != 1) {
            ++r.notOnce;
            fault(QStringLiteral("stored, not delivered so or not complete: %1").arg(text.left(60)));
        } else {
            ++copies[message];
        }
    }
    for (qint64 k = 0; k < o.rows; ++k) {
        if (copies[k] != 1) {
            ++r.notOnce;
            fault(QStringLiteral("message %1 stored %2 times").arg(k).arg(copies[k]));
        }
    }

    QFile answersIn(answersFile);
    const QByteArray raw = answersIn.open(QIODevice::ReadOnly) ? answersIn.readAll() : QByteArray();
    if (raw.size() != qsizetype(layout.pdus * sizeof(double))) {
        r.error = QStringLiteral("the peer's answer times did not read");
        return r;
    }
    std::vector<double> answers(layout.pdus);
    std::memcpy(answers.data(), raw.constData(), raw.size());

    QSqlQuery log(queue.database());
    log.setForwardOnly(true);
    if (!log.exec(QStringLiteral("SELECT thread_id, sql_text, "
                                 "CAST(UNIX_TIMESTAMP(start_time) + TIME_TO_SEC(query_time) AS CHAR) FROM mysql.slow_log"))) {
        r.error = QStringLiteral("the statement log did not read");
        return r;
    }
    const std::vector<double> ends = commitEnds(log, layout.pdus);
    r.leastMarginMs = std::numeric_limits<double>::infinity();
    for (qint64 i = 0; i < layout.pdus; ++i) {
        if (std::isnan(answers[i]))
            continue; // the flood's own error says so
        if (std::isinf(ends[i])) {
            ++r.unlogged;
            fault(QStringLiteral("deliver_sm %1 answered, no commit of it logged").arg(i));
        } else if (answers[i] >= ends[i]) {
            r.leastMarginMs = std::min(r.leastMarginMs, answers[i] - ends[i]);
        } else {
            ++r.early;
            fault(QStringLiteral("deliver_sm %1 answered %2 ms before its commit ended")
                      .arg(i)
                      .arg(ends[i] - answers[i], 0, 'f', 3));
        }
    }
    if (std::isinf(r.leastMarginMs))
        r.leastMarginMs = 0;
    r.ok = r.error.isEmpty() && r.notOnce == 0 && r.early == 0 && r.unlogged == 0 && r.stored == o.rows;
    if (r.error.isEmpty() && !r.ok)
        r.error = QStringLiteral("%1 rows stored of %2, %3 messages not stored once, %4 answered before their commit, "
                                 "%5 without a logged commit; first: %6")
                      .arg(r.stored)
                      .arg(o.rows)
                      .arg(r.notOnce)
                      .arg(r.early)
                      .arg(r.unlogged)
                      .arg(r.firstFault);
    return r;
}
