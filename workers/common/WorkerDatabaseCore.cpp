#include "workers/common/WorkerDatabaseCore.h"

#include "common/CTimeout.h"
#include "common/DBType.h"
#include "platform/db/DbCommand.h"
#include "workers/common/WorkerSql.h"

#include <QMutexLocker>
#include <QSet>

namespace {
// ADO's number for an unspecified provider error.
constexpr qint32 ProviderError = qint32(0x80004005);

ErrorRecord providerError(const QString &text)
{
    return ErrorRecord{ProviderError, text, 0, QStringLiteral("QovaDb")};
}

WorkerDatabase::Status worse(WorkerDatabase::Status a, WorkerDatabase::Status b)
{
    using Status = WorkerDatabase::Status;
    auto rank = [](Status s) { return s == Status::Lost ? 2 : s == Status::Failed ? 1 : 0; };
    return rank(b) > rank(a) ? b : a;
}
} // namespace

WorkerDatabaseCore::WorkerDatabaseCore(std::function<void()> notify, QObject *parent)
    : QObject(parent), m_reopenTimer(new CTimeout(this)), m_notify(std::move(notify))
{
    m_reopenTimer->setTimeOutValue(WorkerDatabase::ReopenIntervalSeconds);
    connect(m_reopenTimer, &CTimeout::Timeout, this, [this] {
        tryReopen();
        publish();
    });
}

WorkerDatabaseCore::~WorkerDatabaseCore() = default;

void WorkerDatabaseCore::publish()
{
    m_openSeen = m_connection.isOpen();
    m_preparedSeen = m_prepared;
    m_outageSeen = m_outage;
    m_transactionSeen = m_connection.inTransaction();
    QMutexLocker lock(&m_seenMutex);
    m_heldSeen = m_held;
    m_lastErrorSeen = m_lastError;
}

QList<WorkerDatabase::HeldWrite> WorkerDatabaseCore::heldWrites() const
{
    QMutexLocker lock(&m_seenMutex);
    return m_heldSeen;
}

ErrorRecord WorkerDatabaseCore::lastError() const
{
    QMutexLocker lock(&m_seenMutex);
    return m_lastErrorSeen;
}

void WorkerDatabaseCore::raise(Event event)
{
    bool notify = false;
    {
        QMutexLocker lock(&m_eventMutex);
        m_events.append(std::move(event));
        notify = !std::exchange(m_notified, true);
    }
    if (notify && m_notify)
        m_notify();
}

std::optional<WorkerDatabaseCore::Event> WorkerDatabaseCore::takeEvent()
{
    QMutexLocker lock(&m_eventMutex);
    if (m_events.isEmpty()) {
        m_notified = false;
        return std::nullopt;
    }
    return m_events.takeFirst();
}

bool WorkerDatabaseCore::open(const QString &connectionString)
{
    m_connectionString = connectionString;
    if (m_connection.open(connectionString))
        return true;
    m_lastError = providerError(m_connection.lastError());
    return false;
}

void WorkerDatabaseCore::close()
{
    m_reopenTimer->StopTimer();
    m_outage = false;
    m_held.clear();
    m_commitUnknown.reset();
    m_groupsStatus = Status::Ok;
    m_prepared = false;
    for (auto &command : m_commands)
        command.reset();
    m_multiRow.clear();
    m_bulk.clear();
    m_connection.close();
}

bool WorkerDatabaseCore::prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize)
{
    m_dbTypeWord = dbTypeWord;
    m_smpp = smpp;
    m_sql[WorkerDatabase::SelectDueMessages] = WorkerSql::selectDueMessages(batchSize).forWord(dbTypeWord);
    m_sql[WorkerDatabase::UpdatePoolStatus] = WorkerSql::updatePoolStatus(smpp);
    m_sql[WorkerDatabase::InsertUserNotification] = WorkerSql::insertUserNotification().forWord(dbTypeWord);
    m_sql[WorkerDatabase::InsertIncoming] = WorkerSql::insertIncoming(smpp).forWord(dbTypeWord);
    m_sql[WorkerDatabase::UpdateAccountState] = WorkerSql::updateAccountState();
    m_sql[WorkerDatabase::SelectAccount] = WorkerSql::selectAccount();
    m_sql[WorkerDatabase::SelectParts] = WorkerSql::selectParts().forWord(dbTypeWord);
    m_sql[WorkerDatabase::InsertPart] = WorkerSql::insertPart().forWord(dbTypeWord);
    m_sql[WorkerDatabase::MarkPartsCompleted] = WorkerSql::markPartsCompleted();
    m_sql[WorkerDatabase::DeleteParts] = WorkerSql::deleteParts();
    m_sql[WorkerDatabase::InsertJoined] = WorkerSql::insertJoined().forWord(dbTypeWord);
    m_sql[WorkerDatabase::SelectAgedParts] = WorkerSql::selectAgedParts().forWord(dbTypeWord);
    m_sql[WorkerDatabase::DeletePart] = WorkerSql::deletePart();
    return prepareAll();
}

bool WorkerDatabaseCore::prepareAll()
{
    m_prepared = false;
    m_multiRow.clear();
    m_bulk.clear();
    for (int i = 0; i < WorkerDatabase::CommandCount; ++i) {
        m_commands[i] = std::make_unique<DbCommand>(m_connection);
        if (m_sql[i].isEmpty())
            continue; // a dialect without texts: executing it fails
        if (!m_commands[i]->prepare(m_sql[i])) {
            m_lastError = providerError(m_commands[i]->lastError());
            return false;
        }
    }
    m_prepared = true;
    return true;
}

DbCommand *WorkerDatabaseCore::multiRow(Command command, int rows)
{
    const std::pair<int, int> key{command, rows};
    auto at = m_multiRow.find(key);
    if (at != m_multiRow.end())
        return at->get();
    const QString sql = command == WorkerDatabase::UpdatePoolStatus ? WorkerSql::updatePoolStatuses(rows)
        : command == WorkerDatabase::InsertIncoming ? WorkerSql::insertIncomings(m_smpp, rows).forWord(m_dbTypeWord)
                                                    : WorkerSql::insertUserNotifications(rows).forWord(m_dbTypeWord);
    if (sql.isEmpty())
        return nullptr;
    auto prepared = std::make_shared<DbCommand>(m_connection);
    if (!prepared->prepare(sql)) {
        m_lastError = providerError(prepared->lastError());
        return nullptr;
    }
    m_multiRow.insert(key, prepared);
    return prepared.get();
}

// MYSQL: the notification insert itself, executed for a whole set in one
// round trip. Status updates stay one multi-row statement: the server runs a
// bulk update row by row, which measured slower than the CASE form.
BulkStatement *WorkerDatabaseCore::bulk(Command command)
{
    auto at = m_bulk.find(command);
    if (at != m_bulk.end())
        return at->get();
    if (command != WorkerDatabase::InsertUserNotification || !BulkStatement::isSupported(m_connection))
        return nullptr;
    auto prepared = std::make_shared<BulkStatement>(m_connection, m_sql[command]);
    if (!prepared->isPrepared())
        return nullptr; // the multi-row statements serve instead
    m_bulk.insert(command, prepared);
    return prepared.get();
}

WorkerDatabase::Status WorkerDatabaseCore::runRows(Command command, const QList<HeldWrite> &writes,
                                                   QList<std::pair<HeldWrite, ErrorRecord>> &failed)
{
    auto oneByOne = [&] {
        for (const HeldWrite &w : writes) {
            const Status s = run(command, w.values, nullptr);
            if (s == Status::Lost)
                return Status::Lost;
            if (s == Status::Failed)
                failed.append({w, m_lastError});
            else if (command == WorkerDatabase::InsertUserNotification)
                m_groupNotificationId = m_commands[command]->lastInsertId();
        }
        return Status::Ok;
    };
    if (writes.size() <= 1)
        return oneByOne();
    if (BulkStatement *statement = bulk(command)) {
        QList<QVariantList> rows;
        rows.reserve(writes.size());
        for (const HeldWrite &w : writes)
            rows.append(w.values);
        if (statement->execute(rows)) {
            if (command == WorkerDatabase::InsertUserNotification)
                m_groupNotificationId = statement->lastInsertId();
            return Status::Ok;
        }
        // as with a multi-row statement: none of its rows stayed
        if (classify(statement->lastError()) == Status::Lost)
            return Status::Lost;
        return oneByOne();
    }
    DbCommand *cmd = multiRow(command, int(writes.size()));
    if (!cmd)
        return m_connection.isOpen() ? oneByOne() : Status::Lost;
    QVariantList values;
    if (command == WorkerDatabase::UpdatePoolStatus) {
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
    if (cmd->execute(values)) {
        if (command == WorkerDatabase::InsertUserNotification)
            m_groupNotificationId = cmd->lastInsertId();
        return Status::Ok;
    }
    // a failed statement leaves none of its rows; the transaction goes on
    if (classify(cmd->lastError()) == Status::Lost)
        return Status::Lost;
    return oneByOne();
}

WorkerDatabase::Status WorkerDatabaseCore::classify(const QString &error)
{
    m_lastError = providerError(m_connection.maskText(error));
    if (!m_connection.isOpen())
        return Status::Lost;
    const QString check = WorkerSql::checkConnection().forDialect(m_connection.dialect());
    if (check.isEmpty() || m_connection.query(check))
        return Status::Failed;
    return Status::Lost;
}

WorkerDatabase::Status WorkerDatabaseCore::run(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    DbCommand *cmd = m_commands[command].get();
    if (!cmd || m_sql[command].isEmpty()) {
        m_lastError = providerError(QStringLiteral("No statement text for the database type \"%1\"").arg(m_dbTypeWord));
        return Status::Failed;
    }
    if (cmd->execute(values)) {
        if (rowsAffected)
            *rowsAffected = cmd->rowsAffected();
        return Status::Ok;
    }
    return classify(cmd->lastError());
}

WorkerDatabase::Status WorkerDatabaseCore::execute(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    if (m_outage)
        return Status::Lost;
    const Status status = run(command, values, rowsAffected);
    if (status == Status::Lost)
        beginOutage();
    return status;
}

WorkerDatabase::Status WorkerDatabaseCore::executeRows(Command command, const QList<QVariantList> &rows)
{
    if (m_outage)
        return Status::Lost;
    // Received messages in multi-row statements, whose logged text names
    // every row: one round trip for up to IncomingRows messages.
    Status status = Status::Ok;
    for (qsizetype at = 0; at < rows.size() && status == Status::Ok; at += WorkerDatabase::IncomingRows) {
        const QList<QVariantList> chunk = rows.mid(at, WorkerDatabase::IncomingRows);
        DbCommand *cmd = chunk.size() > 1 ? multiRow(command, int(chunk.size())) : nullptr;
        if (!cmd) {
            for (qsizetype i = 0; i < chunk.size() && status == Status::Ok; ++i)
                status = run(command, chunk[i], nullptr);
            continue;
        }
        QVariantList values;
        for (const QVariantList &row : chunk)
            values += row;
        if (!cmd->execute(values))
            status = classify(cmd->lastError());
    }
    if (status == Status::Lost)
        beginOutage();
    return status;
}

std::optional<DbResultSet> WorkerDatabaseCore::query(Command command, const QVariantList &values, Status *status)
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

std::optional<DbResultSet> WorkerDatabaseCore::queryText(const QString &sql, const QVariantList &values)
{
    std::optional<DbResultSet> rows = m_connection.query(sql, values);
    if (!rows)
        m_lastError = providerError(m_connection.lastError());
    return rows;
}

WorkerDatabase::Status WorkerDatabaseCore::write(Command command, const QVariantList &values,
                                                 const QList<HeldWrite> &pending, bool *pendingHeld)
{
    const Status status = m_outage ? Status::Lost : execute(command, values, nullptr);
    if (status != Status::Lost)
        return status;
    // What waits for its group is older than this write.
    m_held += pending;
    *pendingHeld = true;
    m_held.append(HeldWrite{command, values});
    return Status::Held;
}

WorkerDatabase::Status WorkerDatabaseCore::writeGroup(const QList<HeldWrite> &group)
{
    if (group.isEmpty())
        return Status::Ok;
    const Status s = writeTransaction(group);
    m_groupsStatus = worse(m_groupsStatus, s);
    return s;
}

WorkerDatabase::Status WorkerDatabaseCore::hold(const QList<HeldWrite> &writes)
{
    if (!m_outage)
        return writeGroup(writes);
    m_held += writes;
    return Status::Held;
}

WorkerDatabase::Status WorkerDatabaseCore::writeTransaction(const QList<HeldWrite> &group)
{
    if (m_outage) {
        m_held.append(group);
        return Status::Lost;
    }
    const bool own = !m_connection.inTransaction();
    m_groupNotificationId = QVariant();
    auto lost = [&] {
        // The server rolled the transaction back with the connection; the
        // whole group is written again, in order, after the outage; what the
        // worker thread hands over later is held after it.
        m_held = group + m_held;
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
        const Status s = notifications.isEmpty() ? Status::Ok
                                                 : runRows(WorkerDatabase::InsertUserNotification, notifications, failed);
        notifications.clear();
        return s;
    };
    auto writeStatusSet = [&](qsizetype at) {
        const QList<HeldWrite> set = statusSets.takeAt(at);
        for (const HeldWrite &w : set)
            statusIds.remove(w.values[6].toLongLong());
        return runRows(WorkerDatabase::UpdatePoolStatus, set, failed);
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
        if (w.command == WorkerDatabase::InsertUserNotification && w.values.size() == 8) {
            notifications.append(w);
            if (notifications.size() >= WorkerDatabase::NotificationRows && writeNotifications() == Status::Lost)
                return lost();
        } else if (w.command == WorkerDatabase::UpdatePoolStatus && w.values.size() == 8) {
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
            if (statusSets[at].size() >= WorkerDatabase::StatusRows && writeStatusSet(at) == Status::Lost)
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
    bool committed = !own || m_connection.commit();
    if (own && committed && m_commitReplyHook && m_commitReplyHook()) {
        // test seam: the server committed, the answer is lost with the connection
        m_connection.close();
        committed = false;
    }
    if (!committed) {
        if (classify(m_connection.lastError()) == Status::Lost) {
            // the server may have committed before the connection went
            m_commitUnknown = CommitUnknown{group.size(), m_groupNotificationId};
            return lost();
        }
        rollback();
        for (const HeldWrite &w : group)
            raise(Event{Event::GroupWriteFailed, w, m_lastError});
        return Status::Failed;
    }
    for (const auto &[write, error] : std::as_const(failed))
        raise(Event{Event::GroupWriteFailed, write, error});
    return failed.isEmpty() ? Status::Ok : Status::Failed;
}

WorkerDatabase::Status WorkerDatabaseCore::beginTransaction()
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

WorkerDatabase::Status WorkerDatabaseCore::commit()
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

void WorkerDatabaseCore::rollback()
{
    if (m_connection.inTransaction())
        m_connection.rollback();
}

void WorkerDatabaseCore::beginOutage()
{
    if (m_outage)
        return;
    m_outage = true;
    m_connection.close();
    m_reopenTimer->StartTimer();
    raise(Event{Event::OutageBegan, {}, m_lastError});
}

void WorkerDatabaseCore::tryReopen()
{
    if (!m_outage)
        return;
    if (!m_connection.open(m_connectionString))
        return;
    if (!prepareAll()) {
        m_connection.close();
        return;
    }
    // A group whose COMMIT lost its answer is written again only when the
    // server did not commit it: its notification row tells.
    if (m_commitUnknown) {
        if (m_commitUnknown->notificationId.isValid() && !m_commitUnknown->notificationId.isNull()) {
            const auto found = m_connection.query(WorkerSql::countNotification(), {m_commitUnknown->notificationId});
            if (!found) {
                m_connection.close();
                return;
            }
            if (!found->isEmpty() && found->value(0).toLongLong() > 0)
                m_held.remove(0, std::min(m_commitUnknown->writes, m_held.size()));
        }
        m_commitUnknown.reset();
    }
    // In one transaction, as a group: a row's state is never committed
    // without the notification that came with it.
    QList<std::pair<HeldWrite, ErrorRecord>> failed;
    if (!m_held.isEmpty()) {
        if (!m_connection.beginTransaction()) {
            m_connection.close();
            return;
        }
        for (qsizetype i = 0; i < m_held.size(); ++i) {
            const HeldWrite &next = m_held[i];
            const Status s = run(next.command, next.values, nullptr);
            if (s == Status::Lost) {
                m_connection.close();
                return; // still out; all stays held
            }
            if (s == Status::Failed)
                failed.append({next, m_lastError});
            if (m_groupHook)
                m_groupHook(i + 1);
        }
        if (!m_connection.commit()) {
            m_connection.close();
            return; // written again at the next attempt: the guard keeps the states the same
        }
        m_held.clear();
    }
    for (const auto &[write, error] : std::as_const(failed))
        raise(Event{Event::HeldWriteFailed, write, error});
    m_outage = false;
    m_reopenTimer->StopTimer();
    raise(Event{Event::OutageEnded, {}, {}});
}
