#pragma once

#include "common/ErrorRecord.h"
#include "workers/common/WorkerDatabase.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class BulkStatement;
class DbCommand;
class DbConnection;

// The statements of a worker's group writes on one connection: status
// updates and notification rows one at a time and in multi-row statements;
// on MYSQL notification rows go as one array-bound execution. Make and use it on the thread that
// owns the connection.
class GroupStatements
{
public:
    using Command = WorkerDatabase::Command;
    using Status = WorkerDatabase::Status;
    using HeldWrite = WorkerDatabase::HeldWrite;
    using Failures = QList<std::pair<HeldWrite, ErrorRecord>>;
    // Runs a write of another command on the connection (the group's own
    // writes are status updates and notification rows); a failure's error
    // goes to error.
    using OtherWrite = std::function<Status(const HeldWrite &, ErrorRecord &error)>;

    explicit GroupStatements(DbConnection &connection);
    ~GroupStatements();
    GroupStatements(const GroupStatements &) = delete;
    GroupStatements &operator=(const GroupStatements &) = delete;

    // Prepares the one-row status update and notification insert; the
    // statements prepared before are dropped.
    bool prepare(const QString &dbTypeWord, bool smpp);
    void clear();

    // The multi-row form of command (status update, notification or
    // received-message insert) for rows rows, prepared once; null when the
    // dialect has none or it does not prepare (lastError()).
    DbCommand *multiRow(Command command, int rows);

    // Writes the writes in their order inside the connection's transaction:
    // a failed statement is written again row by row and each failing write
    // is added to failed. afterEach runs after each write. Lost when the
    // connection went; nothing is committed or rolled back here.
    Status write(const QList<HeldWrite> &writes, Failures &failed, const std::function<void()> &afterEach,
                 const OtherWrite &other = {});

    // A failure of the database layer as the workers report it (ADO's
    // unspecified provider error), and the one of a dialect without texts.
    static ErrorRecord providerError(const QString &text);
    static ErrorRecord noStatementText(const QString &dbTypeWord);

    // Tells a statement error (Failed) from a lost connection (Lost) by a check query.
    Status classify(const QString &error);
    // A notification row inserted by the last write() (its id), or invalid.
    QVariant notificationId() const { return m_notificationId; }
    ErrorRecord lastError() const { return m_lastError; }

private:
    Status runOne(Command command, const QVariantList &values);
    Status runRows(Command command, const QList<HeldWrite> &writes, Failures &failed);
    BulkStatement *bulkNotifications();

    DbConnection &m_connection;
    QString m_dbTypeWord;
    bool m_smpp = false;
    std::unique_ptr<DbCommand> m_status;
    std::unique_ptr<DbCommand> m_notification;
    QString m_notificationSql;
    QHash<std::pair<int, int>, std::shared_ptr<DbCommand>> m_multiRow; // (command, rows) -> prepared
    std::unique_ptr<BulkStatement> m_bulkNotifications; // MYSQL
    QVariant m_notificationId;
    ErrorRecord m_lastError;
};
