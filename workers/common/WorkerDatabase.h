#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CTimeout;
class QTimer;
class DbCommand;

// A worker's own database connection with its prepared commands, opened and
// used on the worker's thread. A failed statement is told apart from a lost
// connection by a check query: a lost connection starts an outage, during
// which writes are held in order; the connection is reopened every
// ReopenIntervalSeconds, the commands are prepared again and the held writes
// are written before outageEnded().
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

    explicit WorkerDatabase(QObject *parent = nullptr);
    ~WorkerDatabase() override;

    bool open(const QString &connectionString);
    void close(); // ends an outage without writing what it held
    bool isOpen() const { return m_connection.isOpen(); }
    DbConnection &connection() { return m_connection; }

    // Prepares every command: smpp selects the SMPP forms of the status
    // update and the received-message insert. Only "SQL", "ORACLE" and
    // "MYSQL" have texts.
    bool prepareCommands(const QString &dbTypeWord, bool smpp, int batchSize);
    bool isPrepared() const { return m_prepared; }
    QString sqlOf(Command command) const;

    Status execute(Command command, const QVariantList &values, qint64 *rowsAffected = nullptr);
    std::optional<DbResultSet> query(Command command, const QVariantList &values, Status *status = nullptr);
    // execute(), but a write that meets an outage (or starts one) is held.
    Status write(Command command, const QVariantList &values);

    // A write for the current group (Status::Grouped), in order after the
    // group's earlier writes; during an outage it is held (Status::Held).
    Status groupWrite(Command command, const QVariantList &values, bool mayWait = false);
    // Writes the group in one transaction, each write in its order (a status
    // update of a row and try takes the place of the group's earlier one:
    // what is committed is the same). Ok when
    // committed, Failed when a write failed with a statement error (each
    // one is told by groupWriteFailed; the others are committed), Lost when
    // the connection went: nothing of the group stays, it is held in order
    // for the end of the outage. Ok for an empty group.
    Status flushGroup();
    // What a group filled by count or time writes: flushGroup() less the
    // status updates that may wait, which begin the next group.
    Status flushFullGroup();
    qsizetype groupedWrites() const { return m_group.size(); }
    // Test seam: runs after each write of a group inside its transaction (a
    // notification row counts as written once it waits for its insert).
    void setGroupWriteHook(std::function<void(qsizetype written)> hook) { m_groupHook = std::move(hook); }

    Status beginTransaction();
    Status commit();
    void rollback();

    bool inOutage() const { return m_outage; }
    QList<HeldWrite> heldWrites() const { return m_held; }
    // The last failure; passwords masked.
    ErrorRecord lastError() const { return m_lastError; }

    // Test seam: the next reopen attempt now.
    void tryReopen();

signals:
    void outageBegan(const ErrorRecord &error);
    void outageEnded();
    // A held write failed with a statement error when written after the outage.
    void heldWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);
    // A grouped write failed with a statement error when its group was written.
    void groupWriteFailed(const WorkerDatabase::HeldWrite &write, const ErrorRecord &error);

private:
    Status run(Command command, const QVariantList &values, qint64 *rowsAffected);
    Status classify(const QString &error);
    void beginOutage();
    // true when the write replaced an equivalent earlier one of the group
    bool coalesce(const HeldWrite &write);
    Status writeGroup(bool carry);
    void restartGroup();
    bool prepareAll();
    // The multi-row form of a command for `rows` rows, prepared on first use.
    DbCommand *multiRow(Command command, int rows);
    // Writes the writes (all of one command) in one statement; after a
    // statement error each one again on its own, to tell which failed.
    Status runRows(Command command, const QList<HeldWrite> &writes,
                   QList<std::pair<HeldWrite, ErrorRecord>> &failed);

    DbConnection m_connection;
    std::array<std::unique_ptr<DbCommand>, CommandCount> m_commands;
    std::array<QString, CommandCount> m_sql;
    QHash<std::pair<int, int>, std::shared_ptr<DbCommand>> m_multiRow; // (command, rows) -> prepared
    QString m_connectionString;
    QString m_dbTypeWord;
    bool m_prepared = false;
    bool m_outage = false;
    QList<HeldWrite> m_held;
    QList<HeldWrite> m_group;
    qsizetype m_groupEvents = 0;           // writes asked for since the group began
    QHash<qint64, qsizetype> m_lastStatusOf; // row id -> its status update in m_group
    std::function<void(qsizetype)> m_groupHook;
    ErrorRecord m_lastError;
    CTimeout *m_reopenTimer; // child
    QTimer *m_groupTimer;    // child
};
