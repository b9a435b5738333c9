#include "workers/common/GroupStatements.h"

#include "platform/db/BulkStatement.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "workers/common/WorkerSql.h"

#include <QSet>

namespace {
bool isGroupForm(const WorkerDatabase::HeldWrite &w)
{
    return (w.command == WorkerDatabase::UpdatePoolStatus || w.command == WorkerDatabase::InsertUserNotification)
        && w.values.size() == 8;
}
} // namespace

GroupStatements::GroupStatements(DbConnection &connection) : m_connection(connection) {}

ErrorRecord GroupStatements::providerError(const QString &text)
{
    return ErrorRecord{qint32(0x80004005), text, 0, QStringLiteral("QovaDb")};
}

ErrorRecord GroupStatements::noStatementText(const QString &dbTypeWord)
{
    return providerError(QStringLiteral("No statement text for the database type \"%1\"").arg(dbTypeWord));
}

GroupStatements::~GroupStatements() = default;

void GroupStatements::clear()
{
    m_status.reset();
    m_notification.reset();
    m_multiRow.clear();
    m_bulkNotifications.reset();
}

bool GroupStatements::prepare(const QString &dbTypeWord, bool smpp)
{
    clear();
    m_dbTypeWord = dbTypeWord;
    m_smpp = smpp;
    m_notificationSql = WorkerSql::insertUserNotification().forWord(dbTypeWord);
    const QString statusSql = WorkerSql::updatePoolStatus(smpp);
    m_status = std::make_unique<DbCommand>(m_connection);
    m_notification = std::make_unique<DbCommand>(m_connection);
    for (auto &[command, sql] : {std::pair{m_status.get(), statusSql}, std::pair{m_notification.get(), m_notificationSql}}) {
        if (sql.isEmpty())
            continue; // a dialect without texts: executing it fails
        if (!command->prepare(sql)) {
            m_lastError = providerError(command->lastError());
            return false;
        }
    }
    return true;
}

DbCommand *GroupStatements::multiRow(Command command, int rows)
{
    const std::pair<int, int> key{command, rows};
    auto at = m_multiRow.find(key);
    if (at != m_multiRow.end())
        return at->get();
    const QString sql = command == WorkerDatabase::UpdatePoolStatus ? WorkerSql::updatePoolStatuses(rows).forWord(m_dbTypeWord)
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
// bulk update row by row, which measured slower than the CASE form, and the
// CASE form executed through the client library measured slower than
// through Qt's driver.
BulkStatement *GroupStatements::bulkNotifications()
{
    if (m_bulkNotifications)
        return m_bulkNotifications.get();
    if (m_notificationSql.isEmpty() || !BulkStatement::isSupported(m_connection))
        return nullptr;
    auto prepared = std::make_unique<BulkStatement>(m_connection, m_notificationSql);
    if (!prepared->isPrepared())
        return nullptr; // the multi-row statements serve instead
    m_bulkNotifications = std::move(prepared);
    return m_bulkNotifications.get();
}

GroupStatements::Status GroupStatements::classify(const QString &error)
{
    m_lastError = providerError(m_connection.maskText(error));
    if (!m_connection.isOpen())
        return Status::Lost;
    const QString check = WorkerSql::checkConnection().forDialect(m_connection.dialect());
    if (check.isEmpty() || m_connection.query(check))
        return Status::Failed;
    return Status::Lost;
}

GroupStatements::Status GroupStatements::runOne(Command command, const QVariantList &values)
{
    DbCommand *cmd = command == WorkerDatabase::UpdatePoolStatus ? m_status.get() : m_notification.get();
    if (!cmd || !cmd->isPrepared()) {
        m_lastError = noStatementText(m_dbTypeWord);
        return Status::Failed;
    }
    if (!cmd->execute(values))
        return classify(cmd->lastError());
    if (command == WorkerDatabase::InsertUserNotification)
        m_notificationId = cmd->lastInsertId();
    return Status::Ok;
}

GroupStatements::Status GroupStatements::runRows(Command command, const QList<HeldWrite> &writes, Failures &failed)
{
    auto oneByOne = [&] {
        for (const HeldWrite &w : writes) {
            const Status s = runOne(command, w.values);
            if (s == Status::Lost)
                return Status::Lost;
            if (s == Status::Failed)
                failed.append({w, m_lastError});
        }
        return Status::Ok;
    };
    if (writes.size() <= 1)
        return oneByOne();
    QList<QVariantList> rows;
    rows.reserve(writes.size());
    for (const HeldWrite &w : writes)
        rows.append(w.values);
    BulkStatement *statement = command == WorkerDatabase::InsertUserNotification ? bulkNotifications() : nullptr;
    if (statement) {
        if (statement->execute(rows)) {
            m_notificationId = statement->lastInsertId();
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
        values = WorkerSql::updatePoolStatusesValues(rows);
    } else {
        values.reserve(rows.size() * rows.first().size());
        for (const QVariantList &row : std::as_const(rows))
            values += row;
    }
    if (cmd->execute(values)) {
        if (command == WorkerDatabase::InsertUserNotification)
            m_notificationId = cmd->lastInsertId();
        return Status::Ok;
    }
    // a failed statement leaves none of its rows; the transaction goes on
    if (classify(cmd->lastError()) == Status::Lost)
        return Status::Lost;
    return oneByOne();
}

GroupStatements::Status GroupStatements::write(const QList<HeldWrite> &group, Failures &failed,
                                               const std::function<void()> &afterEach, const OtherWrite &other)
{
    m_notificationId = QVariant();
    // Notification rows and SMPP status updates wait for multi-row
    // statements. Nothing in the group reads the notification rows, so they
    // may all come later in the same transaction. Status updates wait in
    // sets that share all values but ID and SMSC id. A status update must
    // stay before any other write of the group and after its own row's
    // earlier update, so the waiting updates are written before either comes.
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
    for (const HeldWrite &w : group) {
        if (w.command == WorkerDatabase::InsertUserNotification && isGroupForm(w)) {
            notifications.append(w);
            if (notifications.size() >= WorkerDatabase::NotificationRows && writeNotifications() == Status::Lost)
                return Status::Lost;
        } else if (w.command == WorkerDatabase::UpdatePoolStatus && isGroupForm(w)) {
            const qint64 id = w.values[6].toLongLong();
            if (statusIds.contains(id) && writeStatuses() == Status::Lost)
                return Status::Lost;
            qsizetype at = 0;
            while (at < statusSets.size() && !sameSet(statusSets[at].first().values, w.values))
                ++at;
            if (at == statusSets.size())
                statusSets.append(QList<HeldWrite>{});
            statusSets[at].append(w);
            statusIds.insert(id);
            if (statusSets[at].size() >= WorkerDatabase::StatusRows && writeStatusSet(at) == Status::Lost)
                return Status::Lost;
        } else {
            if (writeStatuses() == Status::Lost)
                return Status::Lost;
            ErrorRecord error = m_lastError;
            const Status s = other ? other(w, error) : Status::Failed;
            if (s == Status::Lost)
                return Status::Lost;
            if (s == Status::Failed)
                failed.append({w, error});
        }
        if (afterEach)
            afterEach();
    }
    if (writeStatuses() == Status::Lost || writeNotifications() == Status::Lost)
        return Status::Lost;
    return Status::Ok;
}
