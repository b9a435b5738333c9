#include "datafetch/FetchJob.h"

#include "common/CTimeout.h"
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
}

void FetchJob::createQueueWriter(const QString &serverDbType, qint32 outAccount, qint32 userId)
{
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
    if (m_uncertain) {
        const std::optional<DbResultSet> found =
            m_server->connection().query(FetchStatements::queuedRow(), {m_uncertain->insertId});
        if (!found) {
            m_server->checkLost(m_server->connection().lastError());
            return false; // checked again at the next pass
        }
        const UncertainCommit uncertain = std::move(*m_uncertain);
        m_uncertain.reset();
        uncertain.decided(found->value(0).toInt() > 0);
    }
    if (m_outage && !m_stopRequested) {
        if (!m_jobState->execute({1, m_jobId})) {
            m_server->checkLost(m_jobState->lastError());
            return false;
        }
        m_outage = false;
    }
    return true;
}

FetchJob::QueueResult FetchJob::insertAndCommit(const QueueRow &row, ErrorRecord *error,
                                                const std::function<void(bool queued)> &decided,
                                                const std::function<bool()> &beforeCommit)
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
    if (m_server->checkLost(text)) {
        holdUncertainCommit(insertId, decided);
        return QueueResult::Lost;
    }
    decided(false);
    return QueueResult::Failed;
}

void FetchJob::holdUncertainCommit(const QVariant &insertId, const std::function<void(bool queued)> &decided)
{
    // Other dialects give no id to look for: taken as queued, never twice.
    if (!insertId.isValid() || insertId.isNull()) {
        decided(true);
        return;
    }
    m_uncertain = UncertainCommit{insertId, decided};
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
        writeState(0);
    });
}
