#include "datafetch/CJob.h"

#include "common/LogFileNames.h"
#include "datafetch/CFetchDB.h"
#include "datafetch/CFetchText.h"
#include "datafetch/DbErrors.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/DbConnection.h"
#include "util/TextReaders.h"

#include <limits>

namespace {

constexpr qint32 Overflow = 6;
constexpr qint32 NoCurrentRecord = 3021;
constexpr qint32 InvalidUseOfNull = 94;

const ComRegistry::Registration registration(CJob::ProgID, [] { return std::make_unique<CJob>(); });

qint64 wholeNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    const double v = TextReaders::roundHalfEven(TextReaders::valLeading(value.toString()));
    if (v > double(std::numeric_limits<qint32>::max()) || v < double(std::numeric_limits<qint32>::min()))
        throw ErrorException(Overflow, QStringLiteral("Overflow"), QStringLiteral("LoadJobData"));
    return qint64(v);
}

} // namespace

CJob::CJob(QObject *parent) : QObject(parent) {}

CJob::~CJob() = default;

qint32 CJob::BatchSizeFor(const QVariant &accountType, const QVariant &dataPollInterval, const QVariant &maxMessages)
{
    const QString type = accountType.isNull() ? QString() : accountType.toString().toUpper();
    qint64 batch = 0;
    if (type == u"P")
        batch = wholeNumber(dataPollInterval);
    else if (type == u"S")
        batch = wholeNumber(dataPollInterval) * wholeNumber(maxMessages);
    if (batch > std::numeric_limits<qint32>::max() || batch < std::numeric_limits<qint32>::min())
        throw ErrorException(Overflow, QStringLiteral("Overflow"), QStringLiteral("LoadJobData"));
    return qint32(batch);
}

qint16 CJob::StartJob(qint32 JobID, const QString &mStrDBtype, const QString &mStrDBcon, qint32 SystemUserid)
{
    qint16 started = 0;
    m_context.trapped(QStringLiteral("Error occurred while starting job. Sub: StartJob()."), QStringLiteral("StartJob"), [&] {
        m_jobId = JobID;
        m_dbType = mStrDBtype;
        m_dbCon = mStrDBcon;
        m_systemUserid = SystemUserid;

        if (!LoadJobData()) {
            m_context.log(QStringLiteral("Job could not be started. Error while loading Job configuration data."));
            return;
        }
        qint16 result = -1;
        if (m_type == u"1") {
            m_dbJob = std::make_unique<CFetchDB>(m_context);
            connect(m_dbJob.get(), &CFetchDB::OnDBJobError, this, &CJob::onJobError);
            result = m_dbJob->StartDBJob(QString::number(m_systemUserid), m_jobId, m_name, m_outAccount, m_dbType,
                                         m_dbCon, m_settings, QString::number(m_batchSize));
        } else if (m_type == u"2") {
            m_textJob = std::make_unique<CFetchText>(m_context);
            connect(m_textJob.get(), &CFetchText::OnDBJobError, this, &CJob::onJobError);
            result = m_textJob->StartTextJob(QString::number(m_systemUserid), m_jobId, m_name, m_outAccount,
                                             m_dbType, m_dbCon, m_settings);
        } else {
            return;
        }
        if (result == 1) {
            m_context.log(QStringLiteral("Job ") + m_name + QStringLiteral(" started sucessfully."));
            started = 1;
            return;
        }
        m_context.log(QStringLiteral("Job ") + m_name + QStringLiteral(" could not be started."));
        started = 2;
    });
    return started;
}

bool CJob::LoadJobData()
{
    bool loaded = false;
    m_context.trapped(QStringLiteral("Error ocurred while loading job. Sub: LoadJobData()"), QStringLiteral("LoadJobData"), [&] {
        DbConnection connection;
        if (!connection.open(m_dbCon))
            throw ErrorException(DbErrors::record(connection.lastError()));
        const std::optional<DbResultSet> job =
            connection.query(QStringLiteral("SELECT * FROM SMS_JOBS WHERE ID = ?"), {m_jobId});
        if (!job)
            throw ErrorException(DbErrors::record(connection.lastError()));
        if (job->isEmpty()) {
            loaded = true;
            return;
        }

        if (job->isNull(QStringLiteral("NAME")) || job->isNull(QStringLiteral("OUT_ACCOUNT_ID")))
            throw ErrorException(InvalidUseOfNull, QStringLiteral("Invalid use of Null"), QStringLiteral("LoadJobData"));
        m_name = job->text(QStringLiteral("NAME"));
        m_type = job->text(QStringLiteral("TYPE"));
        bool ok = false;
        m_outAccount = job->value(QStringLiteral("OUT_ACCOUNT_ID")).toInt(&ok);
        if (!ok)
            throw ErrorException(Overflow, QStringLiteral("Overflow"), QStringLiteral("LoadJobData"));

        const std::optional<DbResultSet> account = connection.query(
            QStringLiteral("SELECT SOURCE_ADDR, DEST_ADDR_TON, DEST_ADDR_NPI, TYPE, DATAPOLL_INTERVAL, MAX_MESSAGES "
                           "FROM SMS_ACCOUNT WHERE ID = ?"),
            {m_outAccount});
        if (!account)
            throw ErrorException(DbErrors::record(connection.lastError()));
        if (account->isEmpty())
            throw ErrorException(NoCurrentRecord,
                                 QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                                 QStringLiteral("LoadJobData"));
        m_context.DefaultSourceAddr = account->text(QStringLiteral("SOURCE_ADDR"), QStringLiteral(""));
        m_context.DefaultDestAddrTon = account->text(QStringLiteral("DEST_ADDR_TON"), QStringLiteral("0"));
        m_context.DefaultDestAddrNpi = account->text(QStringLiteral("DEST_ADDR_NPI"), QStringLiteral("0"));
        m_batchSize = BatchSizeFor(account->value(QStringLiteral("TYPE")), account->value(QStringLiteral("DATAPOLL_INTERVAL")),
                                   account->value(QStringLiteral("MAX_MESSAGES")));

        // The name operators look for, kept inside the program folder.
        m_context.JobLogFile = LogFileNames::jobLogPath(m_name, QString::number(m_jobId));
        m_context.log(QString());
        m_context.log(QStringLiteral("Loading Job..."));
        m_context.log(QStringLiteral("Reading job settings..."));
        m_settings = job->text(QStringLiteral("SETTINGS"), QStringLiteral(""));
        m_context.log(QStringLiteral("Job settings reading complete"));
        loaded = true;
    });
    return loaded;
}

bool CJob::StopJob()
{
    return m_context.trapped(QStringLiteral("Error occurred while stopping job.Sub: StopJob()."), QStringLiteral("StopJob"), [this] {
        if (m_jobError)
            return; // the failure left timer and STATE as they are
        if (m_type == u"1") {
            if (!m_dbJob)
                throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                     QStringLiteral("StopJob"));
            m_dbJob->StopDBJob();
        } else if (m_type == u"2") {
            if (!m_textJob)
                throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                                     QStringLiteral("StopJob"));
            m_textJob->StopTextJob();
        }
    });
}

void CJob::onJobError()
{
    m_jobError = true;
}
