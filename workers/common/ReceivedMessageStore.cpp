#include "workers/common/ReceivedMessageStore.h"

#include "workers/common/WorkerDatabase.h"

#include <QMap>

#include <algorithm>

namespace {

using Status = WorkerDatabase::Status;

// Received texts keep what the session gave; an empty address is bound as ""
// (not Null) so that the part key matches.
QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString dateText(const QVariant &value)
{
    if (value.isNull())
        return {};
    const QDate d = value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : value.toString().left(8);
}

// A date and time of the database's clock. Taken as UTC, which has no
// daylight-saving shifts, so that two of them differ by their wall-clock
// difference whatever the zone the database writes them in.
QDateTime arrival(const QVariant &date, const QVariant &time)
{
    // a DATE column, or the clock's "yyyyMMdd" text
    const QDate d = date.typeId() == QMetaType::QString
        ? QDate::fromString(date.toString().left(8), QStringLiteral("yyyyMMdd"))
        : date.toDate();
    const QTime t = QTime::fromString(time.toString().trimmed(), QStringLiteral("HH:mm:ss"));
    return QDateTime(d, t.isValid() ? t : QTime(0, 0), Qt::UTC);
}

} // namespace

ReceivedMessageStore::ReceivedMessageStore(WorkerDatabase &database, qint32 accountId, bool withMessageTo)
    : m_database(database), m_accountId(accountId), m_withMessageTo(withMessageTo)
{
}

ReceivedMessageStore::Outcome ReceivedMessageStore::fail()
{
    m_lastError = m_database.lastError();
    m_database.rollback();
    return m_database.inOutage() ? Outcome::Unavailable : Outcome::Failed;
}

ReceivedMessageStore::Outcome ReceivedMessageStore::store(const CMessage &message)
{
    if (m_database.inOutage())
        return Outcome::Unavailable;
    return isSingle(message) ? storeSingle(message) : storePart(message);
}

bool ReceivedMessageStore::isSingle(const CMessage &message)
{
    const int total = message.concat_total_segments;
    const int number = message.concat_segment_seqnum;
    // Values that cannot be a part make a message of one part.
    return total < 2 || number < 1 || number > total;
}

QVariantList ReceivedMessageStore::singleValues(const CMessage &message) const
{
    QVariantList values{m_accountId, text(message.ShortMessage), text(message.Source_Number)};
    if (m_withMessageTo)
        values << text(message.Dest_Number);
    values << 0 << 1 << 1 << 1;
    return values;
}

ReceivedMessageStore::Outcome ReceivedMessageStore::storeSingle(const CMessage &message)
{
    const Status s = m_database.execute(WorkerDatabase::InsertIncoming, singleValues(message));
    if (s == Status::Lost) {
        // The insert commits on its own: the server may have written it
        // before the connection went.
        m_lastError = m_database.lastError();
        return Outcome::Cut;
    }
    if (s != Status::Ok)
        return fail();
    return Outcome::Stored;
}

ReceivedMessageStore::Outcome ReceivedMessageStore::storePart(const CMessage &message)
{
    const QVariantList key{m_accountId, text(message.Source_Number), message.concat_msg_ref_num,
                           message.concat_total_segments};
    const int total = message.concat_total_segments;
    const int number = message.concat_segment_seqnum;

    if (!m_inGroup && m_database.beginTransaction() != Status::Ok)
        return fail();
    Status status = Status::Ok;
    std::optional<DbResultSet> parts = m_database.query(WorkerDatabase::SelectParts, key, &status);
    if (!parts)
        return fail();

    bool completedBefore = false;
    for (parts->moveFirst(); !parts->isEof(); parts->moveNext()) {
        if (parts->toInt(QStringLiteral("COMPLETED")) == 0)
            continue;
        completedBefore = true;
        if (parts->toInt(QStringLiteral("MSG_SEQ_NUM")) == number
            && parts->text(QStringLiteral("MESSAGE_TEXT")) == text(message.ShortMessage)) {
            const std::optional<QDateTime> now = databaseNow();
            if (!now)
                return fail();
            if (arrival(parts->value(QStringLiteral("RECEIVE_DATE")), parts->value(QStringLiteral("RECEIVE_TIME")))
                >= now->addSecs(-RedeliveryWindowSeconds))
                return commit(); // a redelivery of a part of a message already complete
        }
    }
    if (completedBefore) {
        // the sender reused the reference for a new message
        if (m_database.execute(WorkerDatabase::DeleteParts, key) != Status::Ok)
            return fail();
        parts = DbResultSet();
    }

    struct Part {
        qint64 id;
        QString to;
        QString text;
        QVariant date;
        QVariant time;
    };
    QMap<int, Part> present;
    for (parts->moveFirst(); !parts->isEof(); parts->moveNext())
        present.insert(parts->toInt(QStringLiteral("MSG_SEQ_NUM")),
                       Part{parts->toLongLong(QStringLiteral("ID")), parts->text(QStringLiteral("MESSAGE_TO")),
                            parts->text(QStringLiteral("MESSAGE_TEXT")), parts->value(QStringLiteral("RECEIVE_DATE")),
                            parts->value(QStringLiteral("RECEIVE_TIME"))});
    if (present.contains(number))
        return commit(); // a repeated part

    if (m_database.execute(WorkerDatabase::InsertPart,
                           QVariantList{m_accountId, text(message.Source_Number), text(message.Dest_Number),
                                        message.concat_msg_ref_num, total, number, text(message.ShortMessage)})
        != Status::Ok)
        return fail();

    if (present.size() + 1 == total) {
        // Every part is there: the joined row, with part 1's receiver and the
        // first-arrived part's receive date and time.
        QString joined;
        QString to = number == 1 ? text(message.Dest_Number) : present.value(1).to;
        for (int i = 1; i <= total; ++i)
            joined += i == number ? text(message.ShortMessage) : present.value(i).text;
        QVariant firstDate;
        QVariant firstTime;
        qint64 firstId = -1;
        for (const Part &p : std::as_const(present)) {
            if (firstId < 0 || p.id < firstId) {
                firstId = p.id;
                firstDate = p.date;
                firstTime = p.time;
            }
        }
        if (m_database.execute(WorkerDatabase::InsertJoined,
                               QVariantList{m_accountId, joined, text(message.Source_Number), to, dateText(firstDate),
                                            firstTime.toString(), message.concat_msg_ref_num, total, total, 1})
            != Status::Ok)
            return fail();
        if (m_database.execute(WorkerDatabase::MarkPartsCompleted, key) != Status::Ok)
            return fail();
    }
    return commit();
}

std::optional<QDateTime> ReceivedMessageStore::databaseNow()
{
    std::optional<DbResultSet> clock = m_database.query(WorkerDatabase::SelectClock, {});
    if (!clock)
        return std::nullopt;
    clock->moveFirst();
    if (clock->isEof())
        return std::nullopt;
    return arrival(clock->value(0), clock->value(1));
}

ReceivedMessageStore::Outcome ReceivedMessageStore::storeGroup(const QList<CMessage> &messages)
{
    if (m_database.inOutage())
        return Outcome::Unavailable;
    if (m_database.beginTransaction() != Status::Ok)
        return fail();
    m_inGroup = true;
    // Messages of one part go in by runs, in one statement each; a part
    // between them keeps the rows in arrival order.
    QList<QVariantList> singles;
    qsizetype written = 0;
    auto told = [&](qsizetype n) {
        if (m_groupHook)
            m_groupHook(n);
    };
    auto insertSingles = [&] {
        if (singles.isEmpty())
            return Outcome::Stored;
        const Status s = m_database.executeRows(WorkerDatabase::InsertIncoming, singles);
        written += singles.size();
        singles.clear();
        if (s != Status::Ok)
            return fail();
        told(written);
        return Outcome::Stored;
    };
    Outcome outcome = Outcome::Stored;
    for (const CMessage &message : messages) {
        if (isSingle(message)) {
            singles.append(singleValues(message));
            continue;
        }
        outcome = insertSingles();
        if (outcome == Outcome::Stored)
            outcome = storePart(message);
        if (outcome != Outcome::Stored)
            break; // rolled back
        told(++written);
    }
    if (outcome == Outcome::Stored)
        outcome = insertSingles();
    m_inGroup = false;
    if (outcome != Outcome::Stored)
        return outcome;
    outcome = commit();
    if (outcome == Outcome::Stored)
        told(-1);
    return outcome;
}

ReceivedMessageStore::Outcome ReceivedMessageStore::commit()
{
    if (m_inGroup)
        return Outcome::Stored; // the group's commit follows
    const Status s = m_database.commit();
    if (s == Status::Ok)
        return Outcome::Stored;
    m_lastError = m_database.lastError();
    if (s == Status::Lost)
        return Outcome::Cut;
    m_database.rollback();
    return Outcome::Failed;
}

ReceivedMessageStore::Outcome ReceivedMessageStore::sweepAgedParts(QList<AgedMessage> *written)
{
    if (m_database.inOutage())
        return Outcome::Unavailable;
    const std::optional<QDateTime> now = databaseNow();
    if (!now)
        return fail();
    const QDateTime cutoff = now->addSecs(-PartsAgeLimitSeconds);
    Status status = Status::Ok;
    std::optional<DbResultSet> rows = m_database.query(
        WorkerDatabase::SelectAgedParts, QVariantList{m_accountId, cutoff.date().toString(QStringLiteral("yyyyMMdd"))},
        &status);
    if (!rows)
        return fail();

    struct Part {
        qint64 id;
        int number;
        QString to;
        QString text;
        QDateTime arrived;
        QVariant date;
        QVariant time;
        bool completed;
    };
    struct Key {
        QString from;
        qint32 reference;
        qint32 total;
        bool operator<(const Key &o) const
        {
            return std::tie(from, reference, total) < std::tie(o.from, o.reference, o.total);
        }
    };
    QMap<Key, QList<Part>> messages;
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        const Key key{rows->text(QStringLiteral("MESSAGE_FROM")), rows->toInt(QStringLiteral("MSG_REF_NUM")),
                      rows->toInt(QStringLiteral("MSG_TOTAL_SEQ"))};
        messages[key].append(Part{rows->toLongLong(QStringLiteral("ID")), rows->toInt(QStringLiteral("MSG_SEQ_NUM")),
                                  rows->text(QStringLiteral("MESSAGE_TO")), rows->text(QStringLiteral("MESSAGE_TEXT")),
                                  arrival(rows->value(QStringLiteral("RECEIVE_DATE")),
                                          rows->value(QStringLiteral("RECEIVE_TIME"))),
                                  rows->value(QStringLiteral("RECEIVE_DATE")),
                                  rows->value(QStringLiteral("RECEIVE_TIME")),
                                  rows->toInt(QStringLiteral("COMPLETED")) != 0});
    }

    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        QList<Part> parts = it.value();
        // the age of a message is the age of its first-arrived part
        const auto first = std::min_element(parts.cbegin(), parts.cend(),
                                            [](const Part &a, const Part &b) { return a.id < b.id; });
        if (first->arrived > cutoff)
            continue;
        if (m_database.beginTransaction() != Status::Ok)
            return fail();
        const bool completed = first->completed;
        if (!completed) {
            std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.number < b.number; });
            QString joined;
            QString to;
            for (const Part &p : std::as_const(parts)) {
                joined += p.text;
                if (p.number == 1)
                    to = p.to;
            }
            if (m_database.execute(WorkerDatabase::InsertJoined,
                                   QVariantList{m_accountId, joined, it.key().from, to, dateText(first->date),
                                                first->time.toString(), it.key().reference, it.key().total,
                                                parts.last().number, 0})
                != Status::Ok)
                return fail();
        }
        for (const Part &p : std::as_const(parts)) {
            if (m_database.execute(WorkerDatabase::DeletePart, QVariantList{p.id}) != Status::Ok)
                return fail();
        }
        const Outcome committed = commit();
        if (committed != Outcome::Stored)
            return committed;
        if (!completed && written)
            written->append(AgedMessage{it.key().from, it.key().reference, it.key().total, int(parts.size())});
    }
    return Outcome::Stored;
}
