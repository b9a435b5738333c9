#include "server/runtime/ComponentBridges.h"

#include "platform/com/ComRegistry.h"

#include <QObject>

#ifdef QOVA_HAVE_QOVATPDataFetch
#include "datafetch/CJob.h"

namespace {

// CJob's members for the runtime's calls by name.
class JobFront : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE qint16 StartJob(qint32 JobID, const QString &mStrDBtype, const QString &mStrDBcon,
                                qint32 SystemUserid)
    {
        return m_job.StartJob(JobID, mStrDBtype, mStrDBcon, SystemUserid);
    }
    Q_INVOKABLE bool StopJob() { return m_job.StopJob(); }

private:
    CJob m_job;
};

} // namespace
#endif

void ComponentBridges::install()
{
#ifdef QOVA_HAVE_QOVATPDataFetch
    ComRegistry::registerClass(QString::fromLatin1(CJob::ProgID), [] { return std::make_unique<JobFront>(); });
#endif
}

#ifdef QOVA_HAVE_QOVATPDataFetch
#include "ComponentBridges.moc"
#endif
