#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/BulkStatement.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"
#include "workers/common/WorkerDatabase.h"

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

class CTimeout;
class DbCommand;

// The connection side of a WorkerDatabase: its one connection with the
// prepared commands, the outage with its reopen timer and the held writes.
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
    void setTimeouts(int connectSeconds, int readWriteSeconds)
    {
        m_connection.setConnectTimeout(connectSeconds);
        m_connection.setReadWriteTimeout(readWriteSeconds);
    }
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
    Status run(Command command, const QVariantList &values, qint64 *rowsAffected);
    Status classify(const QString &error);
    void beginOutage();
    bool prepareAll();
    DbCommand *multiRow(Command command, int rows);
    BulkStatement *bulk(Command command);
    Status runRows(Command command, const QList<HeldWrite> &writes,
                   QList<std::pair<HeldWrite, ErrorRecord>> &failed);
    Status writeTransaction(const QList<HeldWrite> &group);
    void raise(Event event);

    DbConnection m_connection;
    std::array<std::unique_ptr<DbCommand>, WorkerDatabase::CommandCount> m_commands;
    std::array<QString, WorkerDatabase::CommandCount> m_sql;
    QHash<std::pair<int, int>, std::shared_ptr<DbCommand>> m_multiRow; // (command, rows) -> prepared
    QHash<int, std::shared_ptr<BulkStatement>> m_bulk;                 // command -> its row statement, MYSQL
    QString m_connectionString;
    QString m_dbTypeWord;
    bool m_smpp = false; // the SMPP forms of the commands
    bool m_prepared = false;
    bool m_outage = false;
    QList<HeldWrite> m_held;
    Status m_groupsStatus = Status::Ok;
    std::function<void(qsizetype)> m_groupHook;
    std::function<bool()> m_commitReplyHook;
    // A notification row written in the group being written (its id), and,
    // after a connection lost at its COMMIT, the group's size and that id:
    // whether the server committed it is read back before it is written again.
    QVariant m_groupNotificationId;
    struct CommitUnknown {
        qsizetype writes = 0;
        QVariant notificationId;
    };
    std::optional<CommitUnknown> m_commitUnknown;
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
