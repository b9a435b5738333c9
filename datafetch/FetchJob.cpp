#include "datafetch/FetchJob.h"

#include "common/CTimeout.h"
#include "common/ProgramFolder.h"
#include "datafetch/DbErrors.h"
#include "datafetch/FetchStatements.h"
#include "datafetch/JobContext.h"
#include "datafetch/JobReaders.h"
#include "datafetch/QueueWriter.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"
#include "platform/db/ReconnectingConnection.h"

#include <QCoreApplication>

namespace {
constexpr qint32 ObjectNotSet = 91;
}

FetchJob::FetchJob(JobContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_timer(new CTimeout(this))
{
    connect(m_timer, &CTimeout::Timeout, this, [this] {
        try {
            runPass();
        } catch (...) {
            // A tick never lets an error out.
        }
    });
}

FetchJob::~FetchJob() = default;

bool FetchJob::timerArmed() const
{
    return m_timer->isArmed();
}

qint32 FetchJob::pollSeconds() const
{
    return m_timer->TimeOutValue();
}

void FetchJob::openServer(const QString &connectionString, qint32 jobId)
{
    m_jobId = jobId;
    m_context.log(QStringLiteral("Opening connection for QOVA database..."));
    m_server = newConnection(QStringLiteral("QOVA database: "));
    if (!m_server->open(connectionString))
        throw ErrorException(DbErrors::record(m_server->lastError()));
    m_context.log(QStringLiteral("Connection for QOVA database opened"));

    m_context.log(QStringLiteral("Creating command for updating Job state"));
    m_jobState = std::make_unique<DbCommand>(m_server->connection());
    if (!m_jobState->prepare(FetchStatements::jobState()))
        throw ErrorException(DbErrors::record(m_jobState->lastError()));
    m_context.log(QStringLiteral("Command created."));

    // Named by the job's id, which stays when its name changes.
    m_pending = PendingSettlements(programFilePath(QStringLiteral("job_%1.pending").arg(jobId)));
    QString error;
    if (!m_pending.load(&error))
        m_context.log(QStringLiteral("The items left unsettled by the previous run could not be read: ") + error);
    else if (!m_pending.steps().isEmpty())
        m_context.log(QStringLiteral("Items left unsettled by the previous run: %1. They are settled before the first "
                                     "fetch.").arg(m_pending.steps().size()));
}

void FetchJob::createQueueWriter(const QString &serverDbType, qint32 outAccount, qint32 userId)
{
    m_serverDbType = serverDbType;
    m_context.log(QStringLiteral("Creating command for storing message in destination table..."));
    m_insert = std::make_unique<QueueWriter>(m_server->connection(), serverDbType, outAccount, userId, m_jobId);
    m_insert->prepare();
    m_context.log(QStringLiteral("Command for storing data in destination table created"));
}

void FetchJob::writeState(int state)
{
    if (!m_jobState)
        throw ErrorException(ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    if (!m_jobState->execute({state, m_jobId}))
        throw ErrorException(DbErrors::record(m_jobState->lastError()));
}

void FetchJob::startPolling(const QString &every, const QString &source)
{
    m_stopRequested = false;
    m_context.armPollTimer(*m_timer, every, source);
    writeState(1);
    m_started = true;
}

std::unique_ptr<ReconnectingConnection> FetchJob::newConnection(const QString &prefix) const
{
    return std::make_unique<ReconnectingConnection>([this, prefix](const QString &line) { m_context.log(prefix + line); });
}

void FetchJob::beginOutage()
{
    // While the QOVA database is still there, STATE says that the job is
    // not working.
    if (!m_outage && !m_server->isLost() && !m_jobState->execute({2, m_jobId}))
        m_server->checkLost(m_jobState->lastError());
    m_outage = true;
    if (!m_stopRequested && !m_timer->isArmed())
        m_timer->StartTimer();
}

bool FetchJob::endOutage()
{
    if (m_outage && !m_stopRequested) {
        if (!m_jobState->execute({1, m_jobId})) {
            m_server->checkLost(m_jobState->lastError());
            return false;
        }
        m_outage = false;
    }
    return true;
}

bool FetchJob::settlePending()
{
    const QList<Settlement> steps = m_pending.steps();
    for (Settlement step : steps) {
        const Settled settled = settle(step);
        if (settled == Settled::Done) {
            if (!m_pending.drop(step.item))
                m_context.log(QStringLiteral("The unsettled items could not be written: ") + m_pending.writeError());
            continue;
        }
        keep(step); // with what the look-up told
        if (settled == Settled::Lost)
            return false;
    }
    return true;
}

FetchJob::Settled FetchJob::settle(Settlement &step)
{
    if (step.queueId.isValid()) {
        // Checked first: a session the server dropped is found before the look-up.
        if (!m_server->ensureOpen(0))
            return Settled::Lost;
        DbConnection &server = m_server->connection();
        const std::optional<DbResultSet> found =
            server.query(FetchStatements::queuedRow(m_serverDbType), {step.queueId});
        if (!found) {
            const QString error = server.lastError();
            if (m_server->checkLost(error))
                return Settled::Lost;
            m_context.log(step.label + QStringLiteral("\r\n\t\tThe queue could not be searched for the message: ")
                          + error);
            return Settled::Kept;
        }
        step.queued = !found->isEmpty();
        step.queueId = QVariant();
    }
    return settleItem(step);
}

void FetchJob::keep(const Settlement &step)
{
    if (!m_pending.hold(step))
        m_context.log(QStringLiteral("The unsettled items could not be written: ") + m_pending.writeError());
}

void FetchJob::hold(const Settlement &step, const QString &heldText)
{
    keep(step);
    m_context.log(step.label + QStringLiteral("\r\n\t\t") + heldText);
}

void FetchJob::settleOrHold(Settlement step, const QString &heldText)
{
    if (settle(step) != Settled::Done)
        hold(step, heldText);
}

FetchJob::QueueResult FetchJob::insertAndCommit(const QueueRow &row, const QVariantList &item, const QString &label,
                                                ErrorRecord *error, const std::function<bool()> &beforeCommit)
{
    DbConnection &server = m_server->connection();
    auto failed = [&](const QString &text) {
        *error = DbErrors::record(text);
        if (m_server->checkLost(text))
            return QueueResult::Lost; // closed: the server dropped the transaction
        if (server.inTransaction())
            server.rollback();
        return QueueResult::Failed;
    };
    if (!server.beginTransaction())
        return failed(server.lastError());
    try {
        m_insert->insert(row);
    } catch (const ErrorException &e) {
        return failed(e.record().description);
    }
    const QVariant insertId = m_insert->lastInsertId();
    if (beforeCommit && !beforeCommit()) {
        if (!server.rollback())
            m_server->checkLost(server.lastError());
        return QueueResult::Withdrawn;
    }
    if (server.commit())
        return QueueResult::Queued;
    const QString text = server.lastError();
    *error = DbErrors::record(text);
    if (!m_server->checkLost(text))
        return QueueResult::CommitRefused;
    // The other dialects give no id to look for: taken as queued, never twice.
    const bool byId = insertId.isValid() && !insertId.isNull();
    hold(Settlement{item, label, byId ? insertId : QVariant(), !byId},
         QStringLiteral("The answer to the queue commit was lost; the message is settled once the QOVA database "
                        "is back."));
    return QueueResult::Lost;
}

bool FetchJob::stopAfterItem()
{
    if (!m_stopRequested) {
        QCoreApplication::processEvents();
        // A StopJob served just now: take no further item.
        if (!m_stopRequested)
            return false;
    }
    m_context.log(QStringLiteral("Message posting aborted"));
    return true;
}

void FetchJob::resumePolling()
{
    m_timer->StartTimer();
    m_context.log(QStringLiteral("Completed processing new messages : ") + JobReaders::timeOfDay());
}

void FetchJob::failPass(const ErrorRecord &error, const QString &text)
{
    try {
        writeState(2);
    } catch (...) {
    }
    m_context.logError(error, text);
    emit OnDBJobError();
}

void FetchJob::stop(const QString &text, const QString &source)
{
    m_context.trapped(text, source, [this] {
        m_timer->StopTimer();
        m_stopRequested = true;
        if (m_started)
            settlePending();
        writeState(0);
    });
}
