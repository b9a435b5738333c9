#include "datafetch/CFetchDB.h"

#include "common/CTimeout.h"
#include "common/DBType.h"
#include "common/JobSettings.h"
#include "common/LogDate.h"
#include "datafetch/DbErrors.h"
#include "datafetch/FetchStatements.h"
#include "datafetch/JobContext.h"
#include "datafetch/JobReaders.h"
#include "datafetch/QueueWriter.h"
#include "datafetch/RowValidator.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"
#include "util/TextReaders.h"

using JobReaders::timeOfDay;

namespace {

constexpr qint32 ObjectNotSet = 91;

// A result field for a listed column: "schema.col" comes back as "col".
QString fieldName(const QString &column)
{
    const qsizetype dot = column.lastIndexOf(u'.');
    return dot < 0 ? column : column.mid(dot + 1);
}

// The batch size is written into the fetch statement's text.
QString wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("StartDBJob"));
    return QString::number(value);
}

// A connection idle for longer is checked before a pass uses it, so that a
// session the server dropped (wait_timeout) is opened again at once.
constexpr int IdleProbeSeconds = 60;

[[noreturn]] void throwDb(const QString &error)
{
    throw ErrorException(DbErrors::record(error));
}

} // namespace

CFetchDB::CFetchDB(JobContext &context, QObject *parent) : FetchJob(context, parent) {}

CFetchDB::~CFetchDB() = default;

qint16 CFetchDB::StartDBJob(const QString &SystemUserid, qint32 JobID, const QString &JobName, qint32 OutAccount,
                            const QString &mStrDBtype, const QString &mStrDBcon, const QString &settingsText,
                            const QString &BatchSize)
{
    Q_UNUSED(JobName)
    try {
        m_batchSize = wholeNumber(BatchSize);

        if (!ReadJobINI(settingsText)) {
            m_context.log(QStringLiteral("Error ocurred while reading job definition.Quitting"));
            return 0;
        }
        if (m_sourceDbType.toUpper() == QLatin1String(DBType::FoxPro)
            || ConnectionString(m_sourceConnectionString).kind() == ConnectionString::Kind::FoxPro) {
            m_context.log(QStringLiteral("Visual FoxPro sources are not supported on this platform."));
            return 0;
        }
        // Names from the settings are written into the statements.
        QStringList names = {m_sourceTable, m_statusColumn};
        if (!m_idColumn.isEmpty())
            names << m_idColumn;
        for (const QString &c : std::as_const(m_columnMap))
            if (!c.isEmpty())
                names << c;
        for (const QString &name : std::as_const(names)) {
            if (!FetchStatements::isIdentifier(name)) {
                m_context.log(QStringLiteral("Invalid identifier in job definition: ") + name);
                return 0;
            }
        }

        openServer(mStrDBcon, JobID);

        m_context.log(QStringLiteral("Checking connection to source database..."));
        if (!CheckDBConnection(m_sourceConnectionString)) {
            m_context.log(QStringLiteral("Could not connect to source database"));
            return 0;
        }
        m_source = newConnection(QStringLiteral("Source database: "));
        if (!m_source->open(m_sourceConnectionString))
            throwDb(m_source->lastError());
        m_context.log(QStringLiteral("Source database connection OK"));

        // Source commands are prepared once the selection has been checked:
        // the server prepares them, and an unknown table or column is for
        // CheckMessageSelection to report.
        if (!m_idColumn.isEmpty()) {
            m_context.log(QStringLiteral("Creating command for updating flag field in interface table..."));
            m_mark = std::make_unique<DbCommand>(m_source->connection());
            m_unmark = std::make_unique<DbCommand>(m_source->connection());
            m_context.log(QStringLiteral("Command for updating flag field in interface table created"));
        } else {
            m_context.log(QStringLiteral("Warning: No id column: rows are marked by their values. A row whose values "
                                         "the source does not match exactly as fetched (a FLOAT, fractions of a "
                                         "second) cannot be marked and is not queued."));
        }

        createQueueWriter(mStrDBtype, OutAccount, SystemUserid.toInt());

        m_context.log(QStringLiteral("Creating command for fetching data from source table..."));
        const QString list = FetchStatements::columnList(m_columnMap, m_idColumn, m_statusColumn);
        m_fetchedColumns.clear();
        for (const QString &c : list.split(u',', Qt::SkipEmptyParts)) {
            bool seen = c.compare(m_statusColumn, Qt::CaseInsensitive) == 0;
            for (const QString &k : std::as_const(m_fetchedColumns))
                seen = seen || k.compare(c, Qt::CaseInsensitive) == 0;
            if (!seen)
                m_fetchedColumns << c;
        }
        // Oldest first by the id; without one, any stable order will do.
        const QStringList order = m_idColumn.isEmpty() ? m_fetchedColumns : QStringList{m_idColumn};
        m_fetchSql = FetchStatements::fetch(m_sourceDbType, m_sourceTable, list, m_statusColumn, m_batchSize,
                                            order.isEmpty() ? QStringList{m_statusColumn} : order);
        m_fetch = std::make_unique<DbCommand>(m_source->connection());
        m_context.log(QStringLiteral("Command for fetching data from source table created"));

        m_context.log(QStringLiteral("Creating command for unsent message count per session..."));
        m_countSql = FetchStatements::count(m_sourceDbType, m_sourceTable, m_statusColumn);
        m_count = std::make_unique<DbCommand>(m_source->connection());
        m_context.log(QStringLiteral("Command for unsent message count per session created"));

        if (!CheckMessageSelection())
            return 0;
        if (!m_count->prepare(m_countSql))
            throwDb(m_count->lastError());
        if (m_mark && !m_mark->prepare(FetchStatements::mark(m_sourceDbType, m_sourceTable, m_statusColumn, m_idColumn)))
            throwDb(m_mark->lastError());
        if (m_unmark
            && !m_unmark->prepare(FetchStatements::unmark(m_sourceDbType, m_sourceTable, m_statusColumn, m_idColumn)))
            throwDb(m_unmark->lastError());

        startPolling(m_pollEvery, QStringLiteral("StartDBJob"));
        return 1;
    } catch (const ErrorException &e) {
        m_timer->StopTimer();
        m_context.logError(e.record(), QStringLiteral("Error ocurred while starting job.Sub: StartDBJob()"));
    } catch (...) {
        m_timer->StopTimer();
        m_context.logError(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, QStringLiteral("StartDBJob")},
                           QStringLiteral("Error ocurred while starting job.Sub: StartDBJob()"));
    }
    return 0;
}

bool CFetchDB::ReadJobINI(const QString &settingsText)
{
    m_context.log(QStringLiteral("Reading source database settings from INI"));
    const JobSettings s(settingsText);
    const JobSettings::DatabaseJob job = s.databaseJob();
    m_sourceDbType = job.dbType;
    m_sourceConnectionString = job.connectionString;
    m_sourceTable = job.tableName;
    m_statusColumn = job.statusColumn;
    m_idColumn = job.idColumn;
    m_columnMap.clear();
    RowValidator::Settings settings;
    for (const QString &key : FetchStatements::mappingKeys()) {
        const QString column = s.value(QStringLiteral("MAPPING"), key);
        m_columnMap << column;
        settings.columnMap.insert(key, column);
    }
    m_pollEvery = job.every;
    settings.idColumn = m_idColumn;
    settings.defaultSourceAddr = m_context.DefaultSourceAddr;
    settings.defaultDestAddrTon = m_context.DefaultDestAddrTon;
    settings.defaultDestAddrNpi = m_context.DefaultDestAddrNpi;
    m_validator = std::make_unique<RowValidator>(std::move(settings));
    m_context.log(QStringLiteral("Source database settings reading complete"));
    return true;
}

bool CFetchDB::CheckDBConnection(const QString &connectionString)
{
    if (m_context.utility().CheckDBConnection(connectionString))
        return true;
    m_context.log(QStringLiteral("Error occurred while checking DB connection.Sub: CheckDBConnection()"));
    return false;
}

bool CFetchDB::CheckMessageSelection()
{
    m_context.log(QStringLiteral("Checking message selection from source table..."));
    if (!m_fetch->prepare(m_fetchSql) || !m_fetch->executeQuery(fetchParameters())) {
        m_context.logError(DbErrors::record(m_fetch->lastError()),
                           QStringLiteral("Error occurred while checking message selection from source table.")
                               + QStringLiteral("\r\n") + logDateTime() + QStringLiteral(" Statement failed : ")
                               + m_fetchSql);
        return false;
    }
    m_context.log(QStringLiteral("Message selection from source table OK"));

    const QString numericText = QStringLiteral("Status column in the source DB must be a NUMERIC column with values 0 or 1.");
    DbConnection check;
    if (!check.open(m_sourceConnectionString)) {
        m_context.log(numericText);
        return false;
    }
    const QString typeSql = FetchStatements::statusColumnType(m_sourceDbType);
    if (!typeSql.isEmpty()) {
        const qsizetype dot = m_sourceTable.indexOf(u'.');
        const QVariant schema = dot < 0 ? QVariant(QMetaType::fromType<QString>()) : QVariant(m_sourceTable.left(dot));
        const QString table = dot < 0 ? m_sourceTable : m_sourceTable.mid(dot + 1);
        const std::optional<DbResultSet> type = check.query(typeSql, {schema, table, m_statusColumn});
        if (!type || (!type->isEmpty() && !FetchStatements::isNumericType(type->value(0).toString()))) {
            m_context.log(numericText);
            return false;
        }
    }
    const std::optional<DbResultSet> others =
        check.query(FetchStatements::statusCheck(m_sourceDbType, m_sourceTable, m_statusColumn));
    if (!others) {
        m_context.log(numericText);
        return false;
    }
    if (!others->isEmpty()) {
        m_context.log(QStringLiteral("Status column in the source DB contains values other than 0 and 1."));
        return false;
    }
    return true;
}

void CFetchDB::SendMessagesFromDB()
{
    try {
        if (!m_count)
            throw ErrorException(ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        // One try a poll for a lost connection.
        if (!m_server->ensureOpen(IdleProbeSeconds) || !m_source->ensureOpen(IdleProbeSeconds) || !settlePending()
            || !endOutage()) {
            beginOutage();
            return;
        }
        const std::optional<QVariant> countValue = m_count->executeScalar();
        if (!countValue) {
            if (m_source->checkLost(m_count->lastError())) {
                beginOutage();
                return;
            }
            throwDb(m_count->lastError());
        }
        const qint64 count = countValue->toLongLong();
        if (count == 0)
            return;

        m_timer->StopTimer();
        m_context.log(QString::number(count) + QStringLiteral(" unsent messages found"));
        m_context.log(QStringLiteral("Initiating message posting...") + timeOfDay());
        m_context.log(QStringLiteral("Fetch start...") + timeOfDay());

        // The QOVA database may have dropped a session that only polled.
        if (!m_server->ensureOpen(0)) {
            beginOutage();
            return;
        }
        // The whole batch is read before any row is marked: a MySQL
        // connection runs nothing else while a result is open.
        std::optional<DbResultSet> rows = m_fetch->executeQuery(fetchParameters());
        if (!rows) {
            if (m_source->checkLost(m_fetch->lastError())) {
                beginOutage();
                return;
            }
            throwDb(m_fetch->lastError());
        }

        m_passRunning = true;
        qint64 leftWaiting = 0;
        bool lost = false;
        for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
            const int posted = InsertData(*rows);
            if (posted < 0) {
                lost = true;
                break;
            }
            if (posted == 0)
                ++leftWaiting;
            if (stopAfterItem())
                break;
        }
        m_context.log(QStringLiteral("Message posting completed ") + timeOfDay());
        m_passRunning = false;
        if (lost) {
            beginOutage();
            return;
        }
        // The rows left waiting come first in the order; the next pass takes
        // the batch after them, until one comes back short and the next
        // starts from the beginning again.
        m_skip = rows->recordCount() < m_batchSize.toLongLong() ? 0 : m_skip + leftWaiting;
        if (!m_stopRequested)
            resumePolling();
    } catch (const ErrorException &e) {
        failPass(e.record());
    } catch (...) {
        failPass(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, QStringLiteral("SendMessagesFromDB")});
    }
}

void CFetchDB::failPass(const ErrorRecord &error)
{
    m_passRunning = false;
    FetchJob::failPass(error, QStringLiteral("Error while posting messages. Sub : SendMessagesFromDB()"));
}

int CFetchDB::InsertData(const DbResultSet &rows)
{
    const RowValidator::FieldReader field = [&rows](const QString &column) -> std::optional<QVariant> {
        const int index = rows.fieldIndex(fieldName(column));
        if (index < 0)
            return std::nullopt;
        return rows.value(index);
    };
    const QString errorText = QStringLiteral("Error while posting messages.Sub:InsertData()");
    const RowValidator::Outcome outcome = m_validator->check(field);
    switch (outcome.kind) {
    case RowValidator::Outcome::Kind::Rejected:
        for (const QString &line : outcome.logLines)
            m_context.log(line);
        return 0;
    case RowValidator::Outcome::Kind::Error:
        m_context.log(outcome.label);
        m_context.logError(outcome.error, errorText);
        return 0;
    case RowValidator::Outcome::Kind::Accepted:
        break;
    }
    const QVariantList item = rowItem(rows);
    if (isPending(item))
        return 0; // waits until its settlement is done
    const RowKey key = rowKey(item);
    const QString label = outcome.label;
    QString markError;
    bool sourceLost = false;
    ErrorRecord error;
    switch (insertAndCommit(outcome.row, item, label, &error, [&] {
        if (setRowStatus(key, false, &markError))
            return true;
        sourceLost = m_source->checkLost(markError);
        return false;
    })) {
    case QueueResult::Queued:
        m_context.log(QStringLiteral("Successfully Posted. ") + label);
        return 1;
    case QueueResult::Withdrawn:
        if (sourceLost) {
            // The server may still carry the mark out; set waiting again, the
            // row is right whether it did or not.
            hold(Settlement{item, label, QVariant(), false},
                 QStringLiteral("The source database connection was lost while the row was marked; the row is set "
                                "waiting again once the source database is back."));
            return -1;
        }
        m_context.log(label + QStringLiteral("\r\n\t\tMessage withdrawn from the queue: the source row could not be "
                                             "marked. ") + markError);
        return 0;
    case QueueResult::CommitRefused:
        m_context.log(label);
        m_context.logError(error, errorText);
        settleOrHold(Settlement{item, label, QVariant(), false},
                     QStringLiteral("The source row is set waiting again at the next pass."));
        return 0;
    case QueueResult::Failed:
        m_context.log(label);
        m_context.logError(error, errorText);
        return 0;
    case QueueResult::Lost:
        break;
    }
    return -1;
}

FetchJob::Settled CFetchDB::settleItem(const Settlement &step)
{
    if (step.queued) {
        m_context.log(QStringLiteral("Successfully Posted. ") + step.label);
        return Settled::Done;
    }
    // Checked first: a session the server dropped is found before the step.
    if (!m_source->ensureOpen(0))
        return Settled::Lost;
    QString error;
    if (setRowStatus(rowKey(step.item), true, &error)) {
        m_context.log(step.label + QStringLiteral("\r\n\t\tThe message was not queued; the source row waits again."));
        return Settled::Done;
    }
    if (m_source->checkLost(error))
        return Settled::Lost;
    m_context.log(step.label + QStringLiteral("\r\n\t\tThe message was not queued and the source row could not be set "
                                              "waiting again: ") + error);
    return Settled::Kept;
}

QVariantList CFetchDB::fetchParameters() const
{
    return m_fetch->parameterCount() > 0 ? QVariantList{m_skip} : QVariantList{};
}

QVariantList CFetchDB::rowItem(const DbResultSet &rows) const
{
    if (!m_idColumn.isEmpty())
        return {rows.value(fieldName(m_idColumn)).toString()};
    QVariantList item;
    for (const QString &c : std::as_const(m_fetchedColumns))
        item << rows.value(fieldName(c));
    return item;
}

CFetchDB::RowKey CFetchDB::rowKey(const QVariantList &item) const
{
    RowKey key;
    if (!m_idColumn.isEmpty()) {
        key.id = item.value(0).toString();
        return key;
    }
    for (const QVariant &v : item) {
        key.nulls << v.isNull();
        key.pattern += v.isNull() ? u'N' : u'V';
        if (!v.isNull())
            key.values << v;
    }
    return key;
}

bool CFetchDB::setRowStatus(const RowKey &key, bool back, QString *errorText)
{
    QString &error = *errorText;
    error.clear();
    if (m_mark) {
        DbCommand &command = back ? *m_unmark : *m_mark;
        if (!command.execute({key.id}))
            error = command.lastError();
        return error.isEmpty();
    }
    std::shared_ptr<DbCommand> &command = m_markByValues[(back ? u'B' : u'M') + key.pattern];
    if (!command) {
        command = std::make_shared<DbCommand>(m_source->connection());
        if (!command->prepare(FetchStatements::markByValues(m_sourceDbType, m_sourceTable, m_statusColumn,
                                                            m_fetchedColumns, key.nulls, back))) {
            error = command->lastError();
            command.reset();
            return false;
        }
    }
    // Setting waiting again finds no taken row where the mark never happened:
    // nothing to undo.
    if (!command->execute(key.values))
        error = command->lastError();
    else if (command->rowsAffected() == 0 && !back)
        error = QStringLiteral("No waiting source row matched the fetched values.");
    return error.isEmpty();
}

void CFetchDB::StopDBJob()
{
    stop(QStringLiteral("Error ocurred while stopping job. Sub: StopDBJob()"), QStringLiteral("StopDBJob"));
}
