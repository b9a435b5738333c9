#include "workers/common/WorkerDatabase.h"

#include "common/CTimeout.h"
#include "common/DBType.h"
#include "platform/db/DbCommand.h"
#include "workers/common/WorkerSql.h"

#include <QSet>
#include <QTimer>

namespace {
// ADO's number for an unspecified provider error.
constexpr qint32 ProviderError = qint32(0x80004005);
} // namespace

WorkerDatabase::WorkerDatabase(QObject *parent)
    : QObject(parent), m_reopenTimer(new CTimeout(this)), m_groupTimer(new QTimer(this))
{
    m_reopenTimer->setTimeOutValue(ReopenIntervalSeconds);
    connect(m_reopenTimer, &CTimeout::Timeout, this, &WorkerDatabase::tryReopen);
    m_groupTimer->setSingleShot(true);
    m_groupTimer->setInterval(GroupMs);
    connect(m_groupTimer, &QTimer::timeout, this, &WorkerDatabase::flushFullGroup);
}

WorkerDatabase::~WorkerDatabase()
{
    close();
}

bool WorkerDatabase::open(const QString &connectionString)
{
    m_connectionString = connectionString;
    if (m_connection.open(connectionString))
        return true;
    m_lastError = ErrorRecord{ProviderError, m_connection.lastError(), 0, QStringLiteral("QovaDb")};
    return false;
}

void WorkerDatabase::close()
{
    if (!m_outage && m_connection.isOpen())
        flushGroup();
    m_group.clear();
    m_lastStatusOf.clear();
    m_groupEvents = 0;
    m_groupTimer->stop();
    m_reopenTimer->StopTimer();
    m_outage = false;
    m_held.clear();
    m_prepared = false;
    for (auto &command : m_commands)
        command.reset();
    m_multiRow.clear();
    m_connection.close();
}

bool WorkerDatabase::prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize)
{
    m_dbTypeWord = dbTypeWord;
    m_sql[SelectDueMessages] = WorkerSql::selectDueMessages(batchSize).forWord(dbTypeWord);
    m_sql[UpdatePoolStatus] = WorkerSql::updatePoolStatus(smpp);
    m_sql[InsertUserNotification] = WorkerSql::insertUserNotification().forWord(dbTypeWord);
    m_sql[InsertIncoming] = WorkerSql::insertIncoming(smpp).forWord(dbTypeWord);
    m_sql[UpdateAccountState] = WorkerSql::updateAccountState();
    m_sql[SelectAccount] = WorkerSql::selectAccount();
    m_sql[SelectParts] = WorkerSql::selectParts().forWord(dbTypeWord);
    m_sql[InsertPart] = WorkerSql::insertPart().forWord(dbTypeWord);
    m_sql[MarkPartsCompleted] = WorkerSql::markPartsCompleted();
    m_sql[DeleteParts] = WorkerSql::deleteParts();
    m_sql[InsertJoined] = WorkerSql::insertJoined().forWord(dbTypeWord);
    m_sql[SelectAgedParts] = WorkerSql::selectAgedParts().forWord(dbTypeWord);
    m_sql[DeletePart] = WorkerSql::deletePart();
    return prepareAll();
}

bool WorkerDatabase::prepareAll()
{
    m_prepared = false;
    m_multiRow.clear();
    for (int i = 0; i < CommandCount; ++i) {
        m_commands[i] = std::make_unique<DbCommand>(m_connection);
        if (m_sql[i].isEmpty())
            continue; // a dialect without texts: executing it fails
        if (!m_commands[i]->prepare(m_sql[i])) {
            m_lastError = ErrorRecord{ProviderError, m_commands[i]->lastError(), 0, QStringLiteral("QovaDb")};
            return false;
        }
    }
    m_prepared = true;
    return true;
}

DbCommand *WorkerDatabase::multiRow(Command command, int rows)
{
    const std::pair<int, int> key{command, rows};
    auto at = m_multiRow.find(key);
    if (at != m_multiRow.end())
        return at->get();
    const QString sql = command == UpdatePoolStatus ? WorkerSql::updatePoolStatuses(rows)
                                                    : WorkerSql::insertUserNotifications(rows).forWord(m_dbTypeWord);
    if (sql.isEmpty())
        return nullptr;
    auto prepared = std::make_shared<DbCommand>(m_connection);
    if (!prepared->prepare(sql)) {
        m_lastError = ErrorRecord{ProviderError, prepared->lastError(), 0, QStringLiteral("QovaDb")};
        return nullptr;
    }
    m_multiRow.insert(key, prepared);
    return prepared.get();
}

WorkerDatabase::Status WorkerDatabase::runRows(Command command, const QList<HeldWrite> &writes,
                                               QList<std::pair<HeldWrite, ErrorRecord>> &failed)
{
    auto oneByOne = [&] {
        for (const HeldWrite &w : writes) {
            const Status s = run(command, w.values, nullptr);
            if (s == Status::Lost)
                return Status::Lost;
            if (s == Status::Failed)
                failed.append({w, m_lastError});
        }
        return Status::Ok;
    };
    if (writes.size() <= 1)
        return oneByOne();
    DbCommand *cmd = multiRow(command, int(writes.size()));
    if (!cmd)
        return m_connection.isOpen() ? oneByOne() : Status::Lost;
    QVariantList values;
    if (command == UpdatePoolStatus) {
        QList<QVariantList> rows;
        rows.reserve(writes.size());
        for (const HeldWrite &w : writes)
            rows.append(w.values);
        values = WorkerSql::updatePoolStatusesValues(rows);
    } else {
        values.reserve(writes.size() * writes.first().values.size());
        for (const HeldWrite &w : writes)
            values += w.values;
    }
    if (cmd->execute(values))
        return Status::Ok;
    // a failed statement leaves none of its rows; the transaction goes on
    if (classify(cmd->lastError()) == Status::Lost)
        return Status::Lost;
    return oneByOne();
}

QString WorkerDatabase::sqlOf(Command command) const
{
    return m_sql[command];
}

WorkerDatabase::Status WorkerDatabase::classify(const QString &error)
{
    m_lastError = ErrorRecord{ProviderError, m_connection.maskText(error), 0, QStringLiteral("QovaDb")};
    if (!m_connection.isOpen())
        return Status::Lost;
    const QString check = WorkerSql::checkConnection().forDialect(m_connection.dialect());
    if (check.isEmpty() || m_connection.query(check))
        return Status::Failed;
    return Status::Lost;
}

WorkerDatabase::Status WorkerDatabase::run(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    DbCommand *cmd = m_commands[command].get();
    if (!cmd || m_sql[command].isEmpty()) {
        m_lastError = ErrorRecord{ProviderError,
                                  QStringLiteral("No statement text for the database type \"%1\"").arg(m_dbTypeWord),
                                  0, QStringLiteral("QovaDb")};
        return Status::Failed;
    }
    if (cmd->execute(values)) {
        if (rowsAffected)
            *rowsAffected = cmd->rowsAffected();
        return Status::Ok;
    }
    return classify(cmd->lastError());
}

WorkerDatabase::Status WorkerDatabase::execute(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    if (m_outage)
        return Status::Lost;
    const Status status = run(command, values, rowsAffected);
    if (status == Status::Lost)
        beginOutage();
    return status;
}

std::optional<DbResultSet> WorkerDatabase::query(Command command, const QVariantList &values, Status *status)
{
    auto report = [&](Status s) {
        if (status)
            *status = s;
    };
    if (m_outage) {
        report(Status::Lost);
        return std::nullopt;
    }
    DbCommand *cmd = m_commands[command].get();
    if (!cmd || m_sql[command].isEmpty()) {
        report(run(command, values, nullptr)); // the missing-text error
        return std::nullopt;
    }
    std::optional<DbResultSet> rows = cmd->executeQuery(values);
    if (rows) {
        report(Status::Ok);
        return rows;
    }
    const Status s = classify(cmd->lastError());
    if (s == Status::Lost)
        beginOutage();
    report(s);
    return std::nullopt;
}

WorkerDatabase::Status WorkerDatabase::write(Command command, const QVariantList &values)
{
    if (m_outage) {
        m_held.append(HeldWrite{command, values});
        return Status::Held;
    }
    const Status status = execute(command, values);
    if (status == Status::Lost) {
        m_held.append(HeldWrite{command, values});
        return Status::Held;
    }
    return status;
}

WorkerDatabase::Status WorkerDatabase::groupWrite(Command command, const QVariantList &values, bool mayWait)
{
    if (m_outage) {
        m_held.append(HeldWrite{command, values});
        return Status::Held;
    }
    ++m_groupEvents;
    const HeldWrite write{command, values, mayWait && command == UpdatePoolStatus};
    if (!coalesce(write))
        m_group.append(write);
    if (m_groupEvents >= GroupWrites) {
        flushFullGroup();
        return Status::Grouped; // a failure is told by the flush
    }
    if (!m_groupTimer->isActive())
        m_groupTimer->start();
    return Status::Grouped;
}

bool WorkerDatabase::coalesce(const HeldWrite &write)
{
    const Command command = write.command;
    const QVariantList &values = write.values;
    // SMPP status update: ..., TRY_COUNT (5), ID (6), guard (7). A later
    // update of the same row and try inside one transaction leaves exactly
    // what the two in order leave: the earlier one sets TRY_COUNT to the
    // guard, so the later one matches whenever the earlier did, and misses
    // whenever it missed. The earlier one is then replaced in its place.
    if (command != UpdatePoolStatus || values.size() != 8 || values[5] != values[7])
        return false;
    const qint64 id = values[6].toLongLong();
    const auto at = m_lastStatusOf.constFind(id);
    if (at != m_lastStatusOf.cend()) {
        HeldWrite &earlier = m_group[*at];
        if (earlier.values[5] == earlier.values[7] && earlier.values[7] == values[7]) {
            earlier = write;
            return true;
        }
    }
    m_lastStatusOf.insert(id, m_group.size());
    return false;
}

WorkerDatabase::Status WorkerDatabase::flushGroup()
{
    return writeGroup(false);
}

WorkerDatabase::Status WorkerDatabase::flushFullGroup()
{
    return writeGroup(true);
}

WorkerDatabase::Status WorkerDatabase::writeGroup(bool carry)
{
    m_groupTimer->stop();
    m_groupEvents = 0;
    QList<HeldWrite> carried;
    if (carry && !m_outage) {
        // A row's last write, when it may wait, begins the next group (once).
        QList<HeldWrite> now;
        now.reserve(m_group.size());
        for (qsizetype i = 0; i < m_group.size(); ++i) {
            HeldWrite &w = m_group[i];
            if (w.mayWait && m_lastStatusOf.value(w.values[6].toLongLong(), -1) == i) {
                w.mayWait = false;
                carried.append(std::move(w));
            } else {
                now.append(std::move(w));
            }
        }
        m_group = std::move(now);
    }
    m_lastStatusOf.clear();
    if (m_group.isEmpty()) {
        m_group = carried;
        restartGroup();
        return Status::Ok;
    }
    if (m_outage) {
        m_held.append(m_group);
        m_group.clear();
        return Status::Lost;
    }
    // Taken first: a write that fails below may lead to calls that group again.
    const QList<HeldWrite> group = std::exchange(m_group, carried);
    restartGroup();
    const bool own = !m_connection.inTransaction();
    auto lost = [&] {
        // The server rolled the transaction back with the connection; the
        // whole group is written again, in order, after the outage; what
        // the next group holds (the carried writes, then any written
        // meanwhile) comes after it.
        m_held = group + m_group + m_held;
        m_group.clear();
        beginOutage();
        return Status::Lost;
    };
    if (own) {
        const Status begun = beginTransaction();
        if (begun == Status::Lost) {
            // beginTransaction started the outage before the group was held
            m_held = group + m_held;
            return Status::Lost;
        }
        if (begun == Status::Failed)
            return Status::Failed; // not reached with a live connection
    }
    // Notification rows and SMPP status updates wait for multi-row
    // statements. Nothing in the group reads the notification rows, so they
    // may all come later in the same transaction. Status updates wait in
    // sets that share all values but ID and SMSC id. A status update must
    // stay before any other write of the group and after its own row's
    // earlier update, so the waiting updates are written before either comes.
    QList<std::pair<HeldWrite, ErrorRecord>> failed;
    QList<HeldWrite> notifications;
    QList<QList<HeldWrite>> statusSets;
    QSet<qint64> statusIds;
    auto writeNotifications = [&] {
        const Status s = notifications.isEmpty() ? Status::Ok : runRows(InsertUserNotification, notifications, failed);
        notifications.clear();
        return s;
    };
    auto writeStatusSet = [&](qsizetype at) {
        const QList<HeldWrite> set = statusSets.takeAt(at);
        for (const HeldWrite &w : set)
            statusIds.remove(w.values[6].toLongLong());
        return runRows(UpdatePoolStatus, set, failed);
    };
    auto writeStatuses = [&] {
        while (!statusSets.isEmpty()) {
            if (writeStatusSet(0) == Status::Lost)
                return Status::Lost;
        }
        return Status::Ok;
    };
    auto sameSet = [](const QVariantList &a, const QVariantList &b) {
        for (int c : {0, 1, 2, 4, 5, 7}) {
            if (a[c] != b[c])
                return false;
        }
        return true;
    };
    for (qsizetype i = 0; i < group.size(); ++i) {
        const HeldWrite &w = group[i];
        if (w.command == InsertUserNotification && w.values.size() == 8) {
            notifications.append(w);
            if (notifications.size() >= NotificationRows && writeNotifications() == Status::Lost)
                return lost();
        } else if (w.command == UpdatePoolStatus && w.values.size() == 8) {
            const qint64 id = w.values[6].toLongLong();
            if (statusIds.contains(id) && writeStatuses() == Status::Lost)
                return lost();
            qsizetype at = 0;
            while (at < statusSets.size() && !sameSet(statusSets[at].first().values, w.values))
                ++at;
            if (at == statusSets.size())
                statusSets.append(QList<HeldWrite>{});
            statusSets[at].append(w);
            statusIds.insert(id);
            if (statusSets[at].size() >= StatusRows && writeStatusSet(at) == Status::Lost)
                return lost();
        } else {
            if (writeStatuses() == Status::Lost)
                return lost();
            const Status s = run(w.command, w.values, nullptr);
            if (s == Status::Lost)
                return lost();
            if (s == Status::Failed)
                failed.append({w, m_lastError});
        }
        if (m_groupHook)
            m_groupHook(i + 1);
    }
    if (writeStatuses() == Status::Lost || writeNotifications() == Status::Lost)
        return lost();
    if (own && !m_connection.commit()) {
        if (classify(m_connection.lastError()) == Status::Lost)
            return lost();
        rollback();
        for (const HeldWrite &w : group)
            emit groupWriteFailed(w, m_lastError);
        return Status::Failed;
    }
    for (const auto &[write, error] : std::as_const(failed))
        emit groupWriteFailed(write, error);
    return failed.isEmpty() ? Status::Ok : Status::Failed;
}

WorkerDatabase::Status WorkerDatabase::beginTransaction()
{
    if (m_outage)
        return Status::Lost;
    if (m_connection.beginTransaction())
        return Status::Ok;
    const Status s = classify(m_connection.lastError());
    if (s == Status::Lost)
        beginOutage();
    return s;
}

WorkerDatabase::Status WorkerDatabase::commit()
{
    if (m_outage)
        return Status::Lost;
    if (m_connection.commit())
        return Status::Ok;
    const Status s = classify(m_connection.lastError());
    if (s == Status::Lost)
        beginOutage();
    return s;
}

void WorkerDatabase::rollback()
{
    if (m_connection.inTransaction())
        m_connection.rollback();
}

void WorkerDatabase::restartGroup()
{
    // The carried writes begin the group: they are its oldest.
    m_lastStatusOf.clear();
    for (qsizetype i = 0; i < m_group.size(); ++i)
        m_lastStatusOf.insert(m_group[i].values[6].toLongLong(), i);
    m_groupEvents = m_group.size();
    if (!m_group.isEmpty())
        m_groupTimer->start();
}

void WorkerDatabase::beginOutage()
{
    if (m_outage)
        return;
    m_outage = true;
    // What waits for its group is older than any write held from now on.
    m_groupTimer->stop();
    m_held = m_group + m_held;
    m_group.clear();
    m_lastStatusOf.clear();
    m_groupEvents = 0;
    m_connection.close();
    m_reopenTimer->StartTimer();
    emit outageBegan(m_lastError);
}

void WorkerDatabase::tryReopen()
{
    if (!m_outage)
        return;
    if (!m_connection.open(m_connectionString))
        return;
    if (!prepareAll()) {
        m_connection.close();
        return;
    }
    while (!m_held.isEmpty()) {
        const HeldWrite next = m_held.first();
        const Status s = run(next.command, next.values, nullptr);
        if (s == Status::Lost) {
            m_connection.close();
            return; // still out; the rest stays held
        }
        m_held.removeFirst();
        if (s == Status::Failed)
            emit heldWriteFailed(next, m_lastError);
    }
    m_outage = false;
    m_reopenTimer->StopTimer();
    emit outageEnded();
}
