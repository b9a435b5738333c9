#include "workers/common/WorkerDatabase.h"

#include "common/MessageStates.h"
#include "workers/common/WorkerDatabaseCore.h"

#include <QPointer>
#include <QTimer>

#include <type_traits>

template <class F>
auto WorkerDatabase::call(F &&f) const
{
    using R = std::invoke_result_t<F &, WorkerDatabaseCore &>;
    WorkerDatabaseCore *core = m_core.get();
    // The database thread runs the queue in order: what was handed over
    // before this call is done when it runs.
    auto onDatabaseThread = [&](auto &&job) {
        if (QThread::currentThread() == &m_thread)
            job();
        else
            QMetaObject::invokeMethod(core, job, Qt::BlockingQueuedConnection);
    };
    if constexpr (std::is_void_v<R>) {
        onDatabaseThread([&] {
            f(*core);
            core->publish();
        });
    } else {
        R result{};
        onDatabaseThread([&] {
            result = f(*core);
            core->publish();
        });
        return result;
    }
}

template <class F>
auto WorkerDatabase::callHolding(F &&f)
{
    auto result = call(std::forward<F>(f));
    holdGroupIfOut();
    return result;
}

WorkerDatabase::WorkerDatabase(QObject *parent)
    : QObject(parent), m_groupTimer(new QTimer(this))
{
    QPointer<WorkerDatabase> self(this);
    m_core = std::make_unique<WorkerDatabaseCore>([self] {
        // on the database thread; dropped once this object is gone
        QMetaObject::invokeMethod(self, &WorkerDatabase::deliverEvents, Qt::QueuedConnection);
    });
    m_thread.setObjectName(QStringLiteral("WorkerDatabase"));
    m_core->moveToThread(&m_thread);
    m_thread.start();
    m_groupTimer->setSingleShot(true);
    m_groupTimer->setInterval(GroupMs);
    connect(m_groupTimer, &QTimer::timeout, this, &WorkerDatabase::flushFullGroup);
}

WorkerDatabase::~WorkerDatabase()
{
    // Its receivers are being destroyed with it (the owner's members go
    // first): what is still to be told goes untold.
    blockSignals(true);
    close();
    // Back on this thread once the connection is closed, so that it goes
    // with this object after its thread has ended.
    QThread *home = QThread::currentThread();
    call([home](WorkerDatabaseCore &core) { core.moveToThread(home); });
    m_thread.quit();
    m_thread.wait();
    m_core.reset();
}

bool WorkerDatabase::open(const QString &connectionString)
{
    return call([&](WorkerDatabaseCore &core) { return core.open(connectionString); });
}

void WorkerDatabase::close()
{
    if (!inOutage() && isOpen())
        flushGroup();
    dropGroup();
    call([](WorkerDatabaseCore &core) { core.close(); });
    deliverEvents();
}

bool WorkerDatabase::isOpen() const { return m_core->isOpen(); }
bool WorkerDatabase::isPrepared() const { return m_core->isPrepared(); }
bool WorkerDatabase::inOutage() const { return m_core->inOutage(); }
bool WorkerDatabase::inTransaction() const { return m_core->inTransaction(); }
QList<WorkerDatabase::HeldWrite> WorkerDatabase::heldWrites() const { return m_core->heldWrites(); }
ErrorRecord WorkerDatabase::lastError() const { return m_core->lastError(); }

std::optional<DbResultSet> WorkerDatabase::queryText(const QString &sql, const QVariantList &values)
{
    return call([&](WorkerDatabaseCore &core) { return core.queryText(sql, values); });
}

bool WorkerDatabase::executeText(const QString &sql, const QVariantList &values)
{
    return call([&](WorkerDatabaseCore &core) { return core.executeText(sql, values); });
}

QString WorkerDatabase::maskText(const QString &text) const
{
    return call([&](WorkerDatabaseCore &core) { return core.maskText(text); });
}

bool WorkerDatabase::prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize)
{
    return call([&](WorkerDatabaseCore &core) { return core.prepareCommands(dbTypeWord, smpp, batchSize); });
}

QString WorkerDatabase::sqlOf(Command command) const
{
    return call([&](WorkerDatabaseCore &core) { return core.sqlOf(command); });
}

WorkerDatabase::Status WorkerDatabase::execute(Command command, const QVariantList &values, qint64 *rowsAffected)
{
    return callHolding([&](WorkerDatabaseCore &core) { return core.execute(command, values, rowsAffected); });
}

WorkerDatabase::Status WorkerDatabase::executeRows(Command command, const QList<QVariantList> &rows)
{
    return callHolding([&](WorkerDatabaseCore &core) { return core.executeRows(command, rows); });
}

std::optional<DbResultSet> WorkerDatabase::query(Command command, const QVariantList &values, Status *status)
{
    return callHolding([&](WorkerDatabaseCore &core) { return core.query(command, values, status); });
}

WorkerDatabase::Status WorkerDatabase::write(Command command, const QVariantList &values)
{
    bool pendingHeld = false;
    const QList<HeldWrite> pending = m_group;
    const Status s = call([&](WorkerDatabaseCore &core) { return core.write(command, values, pending, &pendingHeld); });
    if (pendingHeld)
        dropGroup();
    holdGroupIfOut();
    return s;
}

WorkerDatabase::Status WorkerDatabase::beginTransaction()
{
    return callHolding([](WorkerDatabaseCore &core) { return core.beginTransaction(); });
}

WorkerDatabase::Status WorkerDatabase::commit()
{
    return callHolding([](WorkerDatabaseCore &core) { return core.commit(); });
}

void WorkerDatabase::rollback()
{
    call([](WorkerDatabaseCore &core) { core.rollback(); });
}

void WorkerDatabase::tryReopen()
{
    call([](WorkerDatabaseCore &core) { core.tryReopen(); });
    deliverEvents();
}

void WorkerDatabase::setTimeouts(int connectSeconds, int readWriteSeconds)
{
    call([&](WorkerDatabaseCore &core) { core.setTimeouts(connectSeconds, readWriteSeconds); });
}

void WorkerDatabase::setWriteConnections(int count)
{
    call([&](WorkerDatabaseCore &core) { core.setWriteConnections(count); });
}

QList<qint64> WorkerDatabase::writeConnectionIds()
{
    return call([](WorkerDatabaseCore &core) { return core.writeConnectionIds(); });
}

void WorkerDatabase::setCommitReplyHook(std::function<bool()> hook)
{
    call([&](WorkerDatabaseCore &core) { core.setCommitReplyHook(std::move(hook)); });
}

void WorkerDatabase::setGroupWriteHook(std::function<void(qsizetype)> hook)
{
    call([&](WorkerDatabaseCore &core) { core.setGroupWriteHook(std::move(hook)); });
}

WorkerDatabase::Status WorkerDatabase::groupWrite(Command command, const QVariantList &values, bool mayWait)
{
    if (inOutage())
        return holdGroup({HeldWrite{command, values}}) == Status::Held ? Status::Held : Status::Grouped;
    ++m_groupEvents;
    const HeldWrite write{command, values, mayWait && command == UpdatePoolStatus};
    if (!coalesce(write))
        m_group.append(write);
    if (m_groupEvents >= GroupWrites) {
        flushFullGroup();
        return Status::Grouped; // a failure is told by the signals
    }
    if (!m_groupTimer->isActive())
        m_groupTimer->start();
    return Status::Grouped;
}

bool WorkerDatabase::coalesce(const HeldWrite &write)
{
    const Command command = write.command;
    const QVariantList &values = write.values;
    // SMPP status update: ..., MESSAGE_STATUS (2), TRY_COUNT (5), ID (6),
    // guard (7). Of two updates of the same row and try inside one
    // transaction, one leaves exactly what the two in order leave: the
    // earlier one sets TRY_COUNT to the guard, so the later one misses
    // whenever the earlier missed, and when it matched, the later one matches
    // unless the earlier failed the row. The earlier one is then replaced in
    // its place, or, when it failed the row, the later one is dropped.
    if (command != UpdatePoolStatus || values.size() != 8 || values[5] != values[7])
        return false;
    const qint64 id = values[6].toLongLong();
    const auto at = m_lastStatusOf.constFind(id);
    if (at != m_lastStatusOf.cend()) {
        HeldWrite &earlier = m_group[*at];
        if (earlier.values[5] == earlier.values[7] && earlier.values[7] == values[7]) {
            if (earlier.values[2].toInt() != MessageStates::SendFailed)
                earlier = write;
            return true;
        }
    }
    m_lastStatusOf.insert(id, m_group.size());
    return false;
}

WorkerDatabase::Status WorkerDatabase::flushGroup()
{
    m_groupTimer->stop();
    m_groupEvents = 0;
    m_lastStatusOf.clear();
    const QList<HeldWrite> group = std::exchange(m_group, {});
    const Status s = call([&](WorkerDatabaseCore &core) {
        core.writeGroup(group);
        return core.takeGroupsStatus();
    });
    deliverEvents();
    holdGroupIfOut();
    return s;
}

WorkerDatabase::Status WorkerDatabase::waitForGroups()
{
    const Status s = call([](WorkerDatabaseCore &core) { return core.takeGroupsStatus(); });
    deliverEvents();
    holdGroupIfOut();
    return s;
}

WorkerDatabase::Status WorkerDatabase::flushFullGroup()
{
    m_groupTimer->stop();
    m_groupEvents = 0;
    QList<HeldWrite> carried;
    if (!inOutage()) {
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
    if (inOutage()) {
        holdGroup();
        return Status::Lost;
    }
    // At most one group is written while the next one is collected.
    if (groupsInFlight() > 0)
        call([](WorkerDatabaseCore &) {});
    if (inOutage()) {
        // the group before this one met the outage: this one follows it, then the carried writes
        holdGroup(carried);
        return Status::Lost;
    }
    const QList<HeldWrite> group = std::exchange(m_group, carried);
    restartGroup();
    ++m_groupsHanded;
    QMetaObject::invokeMethod(m_core.get(), [this, core = m_core.get(), group] {
        core->writeGroup(group);
        core->publish();
        ++m_groupsWritten;
    }, Qt::QueuedConnection);
    return Status::Ok;
}

qsizetype WorkerDatabase::groupsInFlight() const
{
    return m_groupsHanded - m_groupsWritten.load();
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

void WorkerDatabase::dropGroup()
{
    m_groupTimer->stop();
    m_group.clear();
    m_lastStatusOf.clear();
    m_groupEvents = 0;
}

WorkerDatabase::Status WorkerDatabase::holdGroup(const QList<HeldWrite> &extra)
{
    const QList<HeldWrite> writes = m_group + extra;
    dropGroup();
    return call([&](WorkerDatabaseCore &core) { return core.hold(writes); });
}

void WorkerDatabase::holdGroupIfOut()
{
    // What waits for its group is older than any write held from now on.
    if (!m_group.isEmpty() && inOutage())
        holdGroup();
}

void WorkerDatabase::deliverEvents()
{
    // One at a time: a receiver may call back into this object.
    while (std::optional<WorkerDatabaseCore::Event> event = m_core->takeEvent()) {
        switch (event->kind) {
        case WorkerDatabaseCore::Event::OutageBegan:
            emit outageBegan(event->error);
            break;
        case WorkerDatabaseCore::Event::OutageEnded:
            emit outageEnded();
            break;
        case WorkerDatabaseCore::Event::HeldWriteFailed:
            emit heldWriteFailed(event->write, event->error);
            break;
        case WorkerDatabaseCore::Event::GroupWriteFailed:
            emit groupWriteFailed(event->write, event->error);
            break;
        }
    }
}
