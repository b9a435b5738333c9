#pragma once

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbResultSet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class CTimeout;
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
    };

    struct HeldWrite {
        Command command;
        QVariantList values;
    };

    static constexpr qint32 ReopenIntervalSeconds = 5;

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

private:
    Status run(Command command, const QVariantList &values, qint64 *rowsAffected);
    Status classify(const QString &error);
    void beginOutage();
    bool prepareAll();

    DbConnection m_connection;
    std::array<std::unique_ptr<DbCommand>, CommandCount> m_commands;
    std::array<QString, CommandCount> m_sql;
    QString m_connectionString;
    QString m_dbTypeWord;
    bool m_prepared = false;
    bool m_outage = false;
    QList<HeldWrite> m_held;
    ErrorRecord m_lastError;
    CTimeout *m_reopenTimer; // child
};
