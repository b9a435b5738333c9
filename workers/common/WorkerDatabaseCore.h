#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"
#include "workers/common/GroupStatements.h"
#include "workers/common/WorkerDatabase.h"
#include "workers/common/WriteLane.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CTimeout;
class DbCommand;

// The connection side of a WorkerDatabase: its main connection with the
// prepared commands, the further connections that share the writing of SMPP
// groups (WriteLane), the outage with its reopen timer and the held writes.
// It lives on the database thread and its members run only there, in the
// order the worker thread asked for them. What the worker thread reads while
// it works (the published state, the events) is behind a mutex.
class WorkerDatabaseCore : public QObject
{
    Q_OBJECT

public:
    using Command = WorkerDatabase::Command;
    using Status = WorkerDatabase::Status;
    using HeldWrite = WorkerDatabase::HeldWrite;

    struct Event {
        enum Kind { OutageBegan, OutageEnded, HeldWriteFailed, GroupWriteFailed };
        Kind kind;
        HeldWrite write;
        ErrorRecord error;
    };

    // notify runs on the database thread whenever an event waits and none
    // was waiting before: the worker thread then takes them with takeEvent().
    explicit WorkerDatabaseCore(std::function<void()> notify, QObject *parent = nullptr);
    ~WorkerDatabaseCore() override;

    // On the database thread.
    bool open(const QString &connectionString);
    void close();
    bool prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize);
    QString sqlOf(Command command) const { return m_sql[command]; }
    Status execute(Command command, const QVariantList &values, qint64 *rowsAffected);
    // The command once for each row, as one statement where the dialect has one.
    Status executeRows(Command command, const QList<QVariantList> &rows);
    std::optional<DbResultSet> query(Command command, const QVariantList &values, Status *status);
    // A one-off statement on the connection; a failure is kept in lastError().
    std::optional<DbResultSet> queryText(const QString &sql, const QVariantList &values);
    bool executeText(const QString &sql, const QVariantList &values);
    QString maskText(const QString &text) const { return m_connection.maskText(text); }
    // execute(), but a write that meets an outage (or starts one) is held,
    // after the writes the worker thread still collects for its group
    // (pending): those are held first and *pendingHeld is set.
    Status write(Command command, const QVariantList &values, const QList<HeldWrite> &pending, bool *pendingHeld);
    // One group in one transaction; during an outage it is held (Lost).
    Status writeGroup(const QList<HeldWrite> &group);
    // Holds writes of the worker's group during an outage (Held); when the
    // outage ended meanwhile, writes them as a group.
    Status hold(const QList<HeldWrite> &writes);
    // The worst result of the groups written since the last call.
    Status takeGroupsStatus() { return std::exchange(m_groupsStatus, Status::Ok); }
    Status beginTransaction();
    Status commit();
    void rollback();
    void tryReopen();
    void setGroupWriteHook(std::function<void(qsizetype)> hook) { m_groupHook = std::move(hook); }
    void setCommitReplyHook(std::function<bool()> hook) { m_commitReplyHook = std::move(hook); }
    void setTimeouts(int connectSeconds, int readWriteSeconds);
    // Connections that write an SMPP worker's groups, the main one counted;
    // takes effect when the commands are prepared next.
    void setWriteConnections(int count) { m_writeConnections = qMax(1, count); }
    QList<qint64> writeConnectionIds();
    // Copies the state for the worker thread; after each operation.
    void publish();

    // From any thread: the state as of the last published operation.
    bool isOpen() const { return m_openSeen.load(); }
    bool isPrepared() const { return m_preparedSeen.load(); }
    bool inOutage() const { return m_outageSeen.load(); }
    bool inTransaction() const { return m_transactionSeen.load(); }
    QList<HeldWrite> heldWrites() const;
    ErrorRecord lastError() const;
    // The oldest event not taken yet, in the order they happened.
    std::optional<Event> takeEvent();

private:
    struct Part;
    Status run(Command command, const QVariantList &values, qint64 *rowsAffected);
    Status classify(const QString &error);
    void beginOutage();
    bool prepareAll();
    bool openLanes();
    void closeLanes();
    // Runs job(lane, part) for every lane with a part on the lane's thread,
    // and main(parts[0]) here meanwhile; returns when all are done.
    void onEveryLane(std::vector<Part> &parts, const std::function<void(WriteLane &, Part &)> &job,
                     const std::function<void(Part &)> &main);
    Status writeTransaction(const QList<HeldWrite> &group);
    void raise(Event event);

    DbConnection m_connection;
    GroupStatements m_statements{m_connection}; // the group's statements on the main connection
    std::array<std::unique_ptr<DbCommand>, WorkerDatabase::CommandCount> m_commands;
    std::array<QString, WorkerDatabase::CommandCount> m_sql;
    std::vector<std::unique_ptr<WriteLane>> m_lanes; // the further write connections, SMPP only
    int m_writeConnections = WorkerDatabase::WriteConnections;
    int m_connectTimeout = 15;
    int m_readWriteTimeout = ConnectionString::DefaultReadWriteTimeout;
    QString m_connectionString;
    QString m_dbTypeWord;
    bool m_smpp = false; // the SMPP forms of the commands
    bool m_prepared = false;
    bool m_outage = false;
    QList<HeldWrite> m_held;
    Status m_groupsStatus = Status::Ok;
    std::function<void(qsizetype)> m_groupHook;
    std::function<bool()> m_commitReplyHook;
    // After a connection lost at its COMMIT, the writes of the group it
    // wrote (their places among the held writes) and one notification row
    // of them: whether the server committed them is read back before they
    // are written again.
    struct CommitUnknown {
        QList<qsizetype> positions;
        QVariant notificationId;
    };
    QList<CommitUnknown> m_commitUnknown;
    ErrorRecord m_lastError;
    CTimeout *m_reopenTimer; // child
    std::function<void()> m_notify;

    std::atomic<bool> m_openSeen{false};
    std::atomic<bool> m_preparedSeen{false};
    std::atomic<bool> m_outageSeen{false};
    std::atomic<bool> m_transactionSeen{false};
    mutable QMutex m_seenMutex;
    QList<HeldWrite> m_heldSeen;
    ErrorRecord m_lastErrorSeen;
    QMutex m_eventMutex;
    QList<Event> m_events;
    bool m_notified = false; // a notify is on its way and no take found the queue empty since
};
