#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;
class WorkerDatabaseCore;

// A worker's own database connection with its prepared commands. It is an
// object of the worker's thread; the connection itself is opened, used and
// closed on a database thread of its own, so that a group of state writes is
// written while the worker goes on sending. Every operation runs there in the
// order it was asked for; the calls below wait for their result, except a
// group filled by count or time, which is handed over (one at a time) and
// told by its signals. Signals come on the worker's thread, in the order
// things happened. A failed statement is told apart from a lost connection by
// a check query: a lost connection starts an outage, during which writes are
// held in order; the connection is reopened every ReopenIntervalSeconds, the
// commands are prepared again and the held writes are written before
// outageEnded().
class WorkerDatabase : public QObject
{
    Q_OBJECT

public:
    enum Command {
        SelectDueMessages,
        UpdatePoolStatus,
        InsertUserNotification,
        InsertIncoming,
        UpdateAccountState,
        SelectAccount,
        SelectParts,
        InsertPart,
        MarkPartsCompleted,
        DeleteParts,
        InsertJoined,
        SelectAgedParts,
        DeletePart,
        SelectClock,
        CommandCount
    };

    enum class Status {
        Ok,
        Failed, // a statement or data error; the connection is fine
        Lost,   // the connection is gone; an outage runs
        Held,   // write(): kept for the end of the outage
        Grouped, // groupWrite(): kept for the group's transaction
    };

    struct HeldWrite {
        Command command;
        QVariantList values;
        // A status update that a group filled by count or time may carry to
        // the next group once, when it is its row's last: the submission
        // state of a row whose response is near is then written together
        // with that response's state.
        bool mayWait = false;
    };

    static constexpr qint32 ReopenIntervalSeconds = 5;
    // A group of writes is written in one transaction once it holds
    // GroupWrites writes or GroupMs after its first one, whichever is first.
    static constexpr int GroupWrites = 500;
    static constexpr int GroupMs = 50;
    // A group's notification rows and its SMPP status updates go to the
    // server in multi-row statements of up to NotificationRows and
    // StatusRows rows: a statement costs two round trips, whatever its rows.
    static constexpr int NotificationRows = 50;
    static constexpr int StatusRows = 50;
    // executeRows() of received messages: up to this many rows a statement.
    static constexpr int IncomingRows = 50;
    // An SMPP worker writes its groups over this many connections, its main
    // one counted, at the same time: all writes of a row (its notification
    // rows too) go through the same one, chosen by the row's ID, so that they
    // stay in order. The other commands use the main connection only. One:
    // on MariaDB a second one measured no faster for one worker and slower
    // for four (each status update lengthens its row, the key's leaf pages
    // split, and a split holds the index latch against the other sessions).
    static constexpr int WriteConnections = 1;

    explicit WorkerDatabase(QObject *parent = nullptr);
    ~WorkerDatabase() override;

    bool open(const QString &connectionString);
    void close(); // ends an outage without writing what it held
    bool isOpen() const;
    // A one-off query on the connection (no outage is started by it); a
    // failure is told by lastError().
    std::optional<DbResultSet> queryText(const QString &sql, const QVariantList &values = {});
    // Test seam: a one-off statement on the connection (a session setting).
    bool executeText(const QString &sql, const QVariantList &values = {});
    // Text with the connection's passwords masked.
    QString maskText(const QString &text) const;

    // Prepares every command: smpp selects the SMPP forms of the status
    // update and the received-message insert. Only "SQL", "ORACLE" and
    // "MYSQL" have texts.
    bool prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize);
    bool isPrepared() const;
    QString sqlOf(Command command) const;

    Status execute(Command command, const QVariantList &values, qint64 *rowsAffected = nullptr);
    // The command once for each row (InsertIncoming: in multi-row
    // statements); on Failed the rows before the failed statement stay.
    Status executeRows(Command command, const QList<QVariantList> &rows);
    std::optional<DbResultSet> query(Command command, const QVariantList &values, Status *status = nullptr);
    // execute(), but a write that meets an outage (or starts one) is held.
    Status write(Command command, const QVariantList &values);

    // A write for the current group (Status::Grouped), in order after the
    // group's earlier writes; during an outage it is held (Status::Held).
    Status groupWrite(Command command, const QVariantList &values, bool mayWait = false);
    // Writes the group in one transaction, each write in its order (a status
    // update of a row and try takes the place of the group's earlier one:
    // what is committed is the same), after the groups handed over before,
    // and waits for all of them. Ok when committed, Failed when a write
    // failed with a statement error (each one is told by groupWriteFailed;
    // the others are committed), Lost when the connection went: nothing of
    // that group stays, it is held in order for the end of the outage. The
    // worst of the groups written since the last flushGroup() or
    // waitForGroups(); Ok for none.
    Status flushGroup();
    // What a group filled by count or time does: hands the group less the
    // status updates that may wait (they begin the next group) to the
    // database thread and returns at once, after the group handed over
    // before it is written. Ok when handed over, Lost when held.
    Status flushFullGroup();
    // Waits until every group handed over is written; the group being
    // collected stays. The worst result as for flushGroup().
    Status waitForGroups();
    // Writes collected for the next group (not those handed over).
    qsizetype groupedWrites() const { return m_group.size(); }
    // Test seam: runs after each write of a group (or of the held writes at
    // the end of an outage) inside its transaction, with the writes of the
    // group done so far over all its connections (a notification row counts
    // as written once it waits for its insert). It runs on the thread of the
    // connection that wrote, for several connections at the same time. It
    // must not use this object, nor a connection of another thread.
    void setGroupWriteHook(std::function<void(qsizetype written)> hook);
    // Test seam: runs on the database thread after a group's COMMIT
    // succeeded; true acts as if the connection went before its answer came.
    void setCommitReplyHook(std::function<bool()> hook);

    Status beginTransaction();
    Status commit();
    void rollback();

    // The database thread's state as of its last operation.
    bool inOutage() const;
    bool inTransaction() const;
    QList<HeldWrite> heldWrites() const;
    // The last failure; passwords masked.
    ErrorRecord lastError() const;

    // Test seam: the next reopen attempt now.
    void tryReopen();
    // Test seam: the connection's connect and read/write time-outs (seconds)
    // for its next open, so that a stalled server is seen quickly.
    void setTimeouts(int connectSeconds, int readWriteSeconds);
    // Test and benchmark seam: WriteConnections for the next prepareCommands().
    void setWriteConnections(int count);
    // Test seam: the server's ids of the open write connections (MYSQL's
    // CONNECTION_ID()), the main one first; -1 for one that does not answer.
    QList<qint64> writeConnectionIds();

signals:
    void outageBegan(const ErrorRecord &error);
    void outageEnded();
    // A held write failed with a statement error when written after the outage.
    void heldWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);
    // A grouped write failed with a statement error when its group was written.
    void groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);

private:
    // Runs f(core) on the database thread and waits for its result.
    template <class F>
    auto call(F &&f) const;
    // call(), then the collected group held when an outage began in it.
    template <class F>
    auto callHolding(F &&f);
    // true when the write replaced an equivalent earlier one of the group
    bool coalesce(const HeldWrite &write);
    void restartGroup();
    void dropGroup();
    // Holds the collected group and then extra, during an outage; writes
    // them as a group when the outage ended meanwhile.
    Status holdGroup(const QList<HeldWrite> &extra = {});
    void holdGroupIfOut();
    // Emits the events of the database thread that are not told yet.
    void deliverEvents();
    qsizetype groupsInFlight() const;

    QThread m_thread;                           // the database thread
    std::unique_ptr<WorkerDatabaseCore> m_core; // lives on m_thread
    QList<HeldWrite> m_group;
    qsizetype m_groupEvents = 0;             // writes asked for since the group began
    QHash<qint64, qsizetype> m_lastStatusOf; // row id -> its status update in m_group
    qsizetype m_groupsHanded = 0;
    std::atomic<qsizetype> m_groupsWritten{0}; // counted on the database thread
    QTimer *m_groupTimer; // child
};
