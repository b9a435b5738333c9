#include "datafetch/FetchJob.h"

#include "common/CTimeout.h"
#include "datafetch/DbErrors.h"
#include "datafetch/FetchStatements.h"
#include "datafetch/JobContext.h"
#include "datafetch/JobReaders.h"
#include "datafetch/QueueWriter.h"
#include "platform/db/DbCommand.h"
#include "platform/db/DbConnection.h"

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
    m_server = std::make_unique<DbConnection>();
    if (!m_server->open(connectionString))
        throw ErrorException(DbErrors::record(m_server->lastError()));
    m_context.log(QStringLiteral("Connection for QOVA database opened"));

    m_context.log(QStringLiteral("Creating command for updating Job state"));
    m_jobState = std::make_unique<DbCommand>(*m_server);
    if (!m_jobState->prepare(FetchStatements::jobState()))
        throw ErrorException(DbErrors::record(m_jobState->lastError()));
    m_context.log(QStringLiteral("Command created."));
}

void FetchJob::createQueueWriter(const QString &serverDbType, qint32 outAccount, qint32 userId)
{
    m_context.log(QStringLiteral("Creating command for storing message in destination table..."));
    m_insert = std::make_unique<QueueWriter>(*m_server, serverDbType, outAccount, userId, m_jobId);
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
