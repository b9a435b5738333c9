#include "workers/common/WorkerDatabaseCore.h"

#include "common/CTimeout.h"
#include "common/DBType.h"
#include "platform/db/DbCommand.h"
#include "workers/common/WorkerSql.h"

#include <QMutexLocker>

#include <algorithm>
#include <latch>

namespace {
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
    m_lastError = GroupStatements::providerError(m_connection.lastError());
    return false;
}

void WorkerDatabaseCore::close()
{
    m_reopenTimer->StopTimer();
    m_outage = false;
    m_held.clear();
    m_commitUnknown.clear();
    m_groupsStatus = Status::Ok;
    m_prepared = false;
    for (auto &command : m_commands)
        command.reset();
    m_statements.clear();
    closeLanes();
    m_connection.close();
}

void WorkerDatabaseCore::setTimeouts(int connectSeconds, int readWriteSeconds)
{
    m_connectTimeout = connectSeconds;
    m_readWriteTimeout = readWriteSeconds;
    m_connection.setConnectTimeout(connectSeconds);
    m_connection.setReadWriteTimeout(readWriteSeconds);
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
    m_sql[WorkerDatabase::SelectClock] = WorkerSql::selectClock().forWord(dbTypeWord);
    return prepareAll();
}

bool WorkerDatabaseCore::prepareAll()
{
    m_prepared = false;
    if (!m_statements.prepare(m_dbTypeWord, m_smpp)) {
        m_lastError = m_statements.lastError();
        return false;
    }
    for (int i = 0; i < WorkerDatabase::CommandCount; ++i) {
        m_commands[i] = std::make_unique<DbCommand>(m_connection);
        if (m_sql[i].isEmpty())
            continue; // a dialect without texts: executing it fails
        if (!m_commands[i]->prepare(m_sql[i])) {
            m_lastError = GroupStatements::providerError(m_commands[i]->lastError());
            return false;
        }
    }
    if (!openLanes())
        return false;
    m_prepared = true;
    return true;
}

bool WorkerDatabaseCore::openLanes()
{
    // Only the SMPP worker writes groups fast enough to need them; the
    // statements' locking was measured on MariaDB only.
    const int wanted = m_smpp && m_connection.dialect() == DBType::Dialect::MySql ? m_writeConnections - 1 : 0;
    closeLanes();
    while (int(m_lanes.size()) < wanted)
        m_lanes.push_back(std::make_unique<WriteLane>());
    while (int(m_lanes.size()) > wanted)
        m_lanes.pop_back();
    for (const auto &lane : m_lanes) {
        QString error;
        lane->call([&, l = lane.get()] {
            l->connection().setConnectTimeout(m_connectTimeout);
            l->connection().setReadWriteTimeout(m_readWriteTimeout);
            if (!l->connection().open(m_connectionString))
                error = l->connection().lastError();
            else if (!l->statements().prepare(m_dbTypeWord, m_smpp))
                error = l->statements().lastError().description;
        });
        if (!error.isNull()) {
            m_lastError = GroupStatements::providerError(error);
            closeLanes();
            return false;
        }
    }
    return true;
}

QList<qint64> WorkerDatabaseCore::writeConnectionIds()
{
    auto idOf = [](DbConnection &connection) {
        const auto rows = connection.isOpen() ? connection.query(QStringLiteral("SELECT CONNECTION_ID()")) : std::nullopt;
        return rows && !rows->isEmpty() ? rows->value(0).toLongLong() : qint64(-1);
    };
    QList<qint64> ids{idOf(m_connection)};
    for (const auto &lane : m_lanes) {
        qint64 id = -1;
        lane->call([&, l = lane.get()] { id = idOf(l->connection()); });
        ids.append(id);
    }
    return ids;
}

void WorkerDatabaseCore::closeLanes()
{
    for (const auto &lane : m_lanes) {
        lane->call([l = lane.get()] {
            l->statements().clear();
            l->connection().close();
        });
    }
}

WorkerDatabase::Status WorkerDatabaseCore::classify(const QString &error)
{
    const Status s = m_statements.classify(error);
    m_lastError = m_statements.lastError();
    return s;
}

WorkerDatabase::Status WorkerDatabaseCore::run(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    DbCommand *cmd = m_commands[command].get();
    if (!cmd || m_sql[command].isEmpty()) {
        m_lastError = GroupStatements::noStatementText(m_dbTypeWord);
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
        DbCommand *cmd = chunk.size() > 1 ? m_statements.multiRow(command, int(chunk.size())) : nullptr;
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
        m_lastError = GroupStatements::providerError(m_connection.lastError());
    return rows;
}

bool WorkerDatabaseCore::executeText(const QString &sql, const QVariantList &values)
{
    if (m_connection.execute(sql, values))
        return true;
    m_lastError = GroupStatements::providerError(m_connection.lastError());
    return false;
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

// One connection's share of a group: its writes, their places in the group
// and how writing them went.
struct WorkerDatabaseCore::Part {
    QList<HeldWrite> writes;
    QList<qsizetype> positions;
    GroupStatements::Failures failed;
    Status status = Status::Ok;
    bool begun = false;
    bool committed = false;
    ErrorRecord error;
    QVariant notificationId;
};

namespace {
// Every write of a row goes through the same connection, so that each row's
// writes stay in their order; a notification row goes with its row.
qsizetype partOf(const WorkerDatabase::HeldWrite &w, qsizetype parts)
{
    if (parts <= 1 || w.values.size() != 8)
        return 0;
    qint64 id = 0;
    if (w.command == WorkerDatabase::UpdatePoolStatus)
        id = w.values[6].toLongLong();
    else if (w.command == WorkerDatabase::InsertUserNotification)
        id = w.values[0].toLongLong();
    else
        return 0;
    return qsizetype(((id % parts) + parts) % parts);
}
} // namespace

void WorkerDatabaseCore::onEveryLane(std::vector<Part> &parts, const std::function<void(WriteLane &, Part &)> &job,
                                     const std::function<void(Part &)> &main)
{
    std::ptrdiff_t busy = 0;
    for (size_t i = 1; i < parts.size(); ++i)
        busy += parts[i].writes.isEmpty() ? 0 : 1;
    std::latch done(busy);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].writes.isEmpty())
            continue;
        WriteLane *lane = m_lanes[i - 1].get();
        Part *part = &parts[i];
        lane->post([&job, &done, lane, part] {
            job(*lane, *part);
            done.count_down();
        });
    }
    if (main)
        main(parts[0]);
    done.wait();
}

WorkerDatabase::Status WorkerDatabaseCore::writeTransaction(const QList<HeldWrite> &group)
{
    if (m_outage) {
        m_held.append(group);
        return Status::Lost;
    }
    const bool own = !m_connection.inTransaction();
    // A transaction the worker began itself holds the whole group.
    std::vector<Part> parts(own ? m_lanes.size() + 1 : 1);
    for (qsizetype i = 0; i < group.size(); ++i) {
        Part &part = parts[size_t(partOf(group[i], qsizetype(parts.size())))];
        part.writes.append(group[i]);
        part.positions.append(i);
    }
    auto lost = [&](const ErrorRecord &error) {
        // The server rolled the transaction back with the connection; the
        // whole group is written again, in order, after the outage; what the
        // worker thread hands over later is held after it.
        m_lastError = error;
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
        parts[0].begun = true;
    }

    // Each connection writes its share at the same time; the hook counts the
    // group's writes over all of them.
    std::atomic<qsizetype> written = 0;
    const std::function<void()> afterEach = [&] {
        const qsizetype n = ++written;
        if (m_groupHook)
            m_groupHook(n);
    };
    const GroupStatements::OtherWrite other = [this](const HeldWrite &w, ErrorRecord &error) {
        const Status s = run(w.command, w.values, nullptr);
        error = m_lastError;
        return s;
    };
    onEveryLane(
        parts,
        [&afterEach](WriteLane &lane, Part &part) {
            if (!lane.connection().beginTransaction()) {
                lane.statements().classify(lane.connection().lastError());
                part.status = Status::Lost; // the connection is no good for this group
            } else {
                part.begun = true;
                part.status = lane.statements().write(part.writes, part.failed, afterEach);
            }
            part.error = lane.statements().lastError();
            part.notificationId = lane.statements().notificationId();
        },
        [&](Part &part) {
            part.status = m_statements.write(part.writes, part.failed, afterEach, other);
            part.error = m_statements.lastError();
            part.notificationId = m_statements.notificationId();
        });
    auto rollBackLanes = [&] {
        onEveryLane(parts, [](WriteLane &lane, Part &part) {
            if (part.begun && lane.connection().inTransaction())
                lane.connection().rollback();
        }, {});
    };
    for (const Part &part : parts) {
        if (part.status == Status::Lost) {
            rollBackLanes();
            return lost(part.error);
        }
    }
    if (!own) {
        for (const auto &[write, error] : std::as_const(parts[0].failed))
            raise(Event{Event::GroupWriteFailed, write, error});
        return parts[0].failed.isEmpty() ? Status::Ok : Status::Failed;
    }

    // The main connection commits first: a connection that went while the
    // group was written ends it with nothing of it committed when it is the
    // main one, and with only the other connections' shares when not.
    QList<std::pair<HeldWrite, ErrorRecord>> failed;
    bool committed = m_connection.commit();
    if (committed && m_commitReplyHook && m_commitReplyHook()) {
        // test seam: the server committed, the answer is lost with the connection
        m_connection.close();
        committed = false;
    }
    if (!committed) {
        if (classify(m_connection.lastError()) == Status::Lost) {
            // the server may have committed before the connection went
            rollBackLanes();
            m_commitUnknown.append(CommitUnknown{parts[0].positions, parts[0].notificationId});
            return lost(m_lastError);
        }
        rollback();
        for (const HeldWrite &w : std::as_const(parts[0].writes))
            failed.append({w, m_lastError});
    } else {
        failed += parts[0].failed;
    }
    onEveryLane(parts, [](WriteLane &lane, Part &part) {
        part.committed = lane.connection().commit();
        if (part.committed)
            return;
        part.status = lane.statements().classify(lane.connection().lastError());
        part.error = lane.statements().lastError();
        if (part.status != Status::Lost && lane.connection().inTransaction())
            lane.connection().rollback();
    }, {});
    QList<HeldWrite> unknown;
    for (size_t i = 1; i < parts.size(); ++i) {
        Part &part = parts[i];
        if (part.writes.isEmpty())
            continue;
        if (part.committed) {
            failed += part.failed;
        } else if (part.status == Status::Lost) {
            // held as a whole group would be, its server-side outcome read back first
            QList<qsizetype> positions;
            for (const HeldWrite &w : std::as_const(part.writes)) {
                positions.append(unknown.size());
                unknown.append(w);
            }
            m_commitUnknown.append(CommitUnknown{positions, part.notificationId});
            m_lastError = part.error;
        } else {
            for (const HeldWrite &w : std::as_const(part.writes))
                failed.append({w, part.error});
        }
    }
    for (const auto &[write, error] : std::as_const(failed))
        raise(Event{Event::GroupWriteFailed, write, error});
    if (!unknown.isEmpty()) {
        m_held = unknown + m_held;
        beginOutage();
        return Status::Lost;
    }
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
    closeLanes();
    m_connection.close();
    m_reopenTimer->StartTimer();
    raise(Event{Event::OutageBegan, {}, m_lastError});
}

void WorkerDatabaseCore::tryReopen()
{
    if (!m_outage)
        return;
    auto stillOut = [this] {
        closeLanes();
        m_connection.close();
    };
    if (!m_connection.open(m_connectionString))
        return;
    if (!prepareAll()) {
        stillOut();
        return;
    }
    // A group whose COMMIT lost its answer is written again only when the
    // server did not commit it: its notification row tells.
    if (!m_commitUnknown.isEmpty()) {
        QList<qsizetype> committed;
        for (const CommitUnknown &unknown : std::as_const(m_commitUnknown)) {
            if (!unknown.notificationId.isValid() || unknown.notificationId.isNull())
                continue;
            const auto found = m_connection.query(WorkerSql::countNotification(), {unknown.notificationId});
            if (!found) {
                stillOut();
                return;
            }
            if (!found->isEmpty() && found->value(0).toLongLong() > 0)
                committed += unknown.positions;
        }
        std::sort(committed.begin(), committed.end(), std::greater<>());
        for (qsizetype at : std::as_const(committed)) {
            if (at < m_held.size())
                m_held.removeAt(at);
        }
        m_commitUnknown.clear();
    }
    // In one transaction, as a group: a row's state is never committed
    // without the notification that came with it.
    QList<std::pair<HeldWrite, ErrorRecord>> failed;
    if (!m_held.isEmpty()) {
        if (!m_connection.beginTransaction()) {
            stillOut();
            return;
        }
        for (qsizetype i = 0; i < m_held.size(); ++i) {
            const HeldWrite &next = m_held[i];
            const Status s = run(next.command, next.values, nullptr);
            if (s == Status::Lost) {
                stillOut();
                return; // all stays held
            }
            if (s == Status::Failed)
                failed.append({next, m_lastError});
            if (m_groupHook)
                m_groupHook(i + 1);
        }
        if (!m_connection.commit()) {
            stillOut();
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
