#include "StandInComponents.h"

#include "common/CallerIdentity.h"
#include "platform/com/ComRegistry.h"

#include <QMutexLocker>

StandInJournal &StandInJournal::instance()
{
    static StandInJournal journal;
    return journal;
}

void StandInJournal::clear()
{
    QMutexLocker lock(&mutex);
    m_entries.clear();
    m_threads.clear();
    startResults.clear();
    accountErrors.clear();
    processorStatusAfterStart = 1;
    processorStatusAfterStop = 0;
    throwOnJobStart = false;
}

void StandInJournal::add(const QString &entry, QThread *thread)
{
    QMutexLocker lock(&mutex);
    m_entries << entry;
    m_threads << thread;
}

QStringList StandInJournal::entries() const
{
    QMutexLocker lock(&mutex);
    return m_entries;
}

QList<QThread *> StandInJournal::threads() const
{
    QMutexLocker lock(&mutex);
    return m_threads;
}

namespace {

void note(const QString &entry)
{
    StandInJournal::instance().add(entry, QThread::currentThread());
}

void alive(int delta)
{
    QMutexLocker lock(&StandInJournal::instance().mutex);
    StandInJournal::instance().liveObjects += delta;
}

} // namespace

StandInWorker::StandInWorker(bool smpp) : m_smpp(smpp)
{
    alive(1);
}

StandInWorker::~StandInWorker()
{
    alive(-1);
}

qint16 StandInWorker::start(const char *member, const QString &dbType, const QString &, qint32 id,
                            const QString &agents)
{
    m_id = id;
    note(QStringLiteral("%1 %2 %3 %4 %5")
             .arg(QString::fromLatin1(member), QString::number(id), agents.isEmpty() ? QStringLiteral("-") : agents,
                  dbType, isCallerIdentity(m_callerId) ? QStringLiteral("cid") : QStringLiteral("nocid")));
    QMutexLocker lock(&StandInJournal::instance().mutex);
    return qint16(StandInJournal::instance().startResults.value(id, 1));
}

qint16 StandInWorker::StartSMPP(const QString &t, const QString &c, qint32 id, const QString &a)
{
    return start("StartSMPP", t, c, id, a);
}

qint16 StandInWorker::StartPhone(const QString &t, const QString &c, qint32 id, const QString &a)
{
    return start("StartPhone", t, c, id, a);
}

qint16 StandInWorker::StopSMPP()
{
    note(QStringLiteral("StopSMPP %1").arg(m_id));
    return 1;
}

qint16 StandInWorker::StopPhone()
{
    note(QStringLiteral("StopPhone %1").arg(m_id));
    return 1;
}

bool StandInWorker::AccountError() const
{
    QMutexLocker lock(&StandInJournal::instance().mutex);
    return StandInJournal::instance().accountErrors.value(m_id, false);
}

StandInJob::StandInJob()
{
    alive(1);
}

StandInJob::~StandInJob()
{
    alive(-1);
}

qint16 StandInJob::StartJob(qint32 JobID, const QString &, const QString &, qint32 SystemUserid)
{
    m_id = JobID;
    note(QStringLiteral("StartJob %1 %2").arg(JobID).arg(SystemUserid));
    bool fail = false;
    int result = 1;
    {
        QMutexLocker lock(&StandInJournal::instance().mutex);
        fail = StandInJournal::instance().throwOnJobStart;
        result = StandInJournal::instance().startResults.value(-JobID, 1);
    }
    if (fail)
        throw std::runtime_error("job start failed");
    return qint16(result);
}

bool StandInJob::StopJob()
{
    note(QStringLiteral("StopJob %1").arg(m_id));
    return true;
}

StandInProcessor::StandInProcessor()
{
    alive(1);
}

StandInProcessor::~StandInProcessor()
{
    alive(-1);
}

qint16 StandInProcessor::StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                                      const QString &, const QString &LogFilePath)
{
    note(QStringLiteral("StartManager %1 %2 %3 %4")
             .arg(SystemUserID, isCallerIdentity(CID) ? QStringLiteral("cid") : QStringLiteral("nocid"), DBType,
                  LogFilePath.isEmpty() ? QStringLiteral("-") : QStringLiteral("log")));
    QMutexLocker lock(&StandInJournal::instance().mutex);
    m_status = qint16(StandInJournal::instance().processorStatusAfterStart);
    return m_status;
}

qint16 StandInProcessor::StopManager()
{
    note(QStringLiteral("StopManager"));
    QMutexLocker lock(&StandInJournal::instance().mutex);
    m_status = qint16(StandInJournal::instance().processorStatusAfterStop);
    return m_status;
}

void registerStandIns()
{
    ComRegistry::registerClass(QStringLiteral("QOVASMPP34ThreadMGR.CService"),
                               [] { return std::make_unique<StandInWorker>(true); });
    ComRegistry::registerClass(QStringLiteral("QOVAPDUThreadMGR.CService"),
                               [] { return std::make_unique<StandInWorker>(false); });
    ComRegistry::registerClass(QStringLiteral("QOVATPDataFetch.CJob"), [] { return std::make_unique<StandInJob>(); });
    ComRegistry::registerClass(QStringLiteral("QOVAMessageProcessor.CManager"),
                               [] { return std::make_unique<StandInProcessor>(); });
}

void unregisterStandIns()
{
    for (const char *id : {"QOVASMPP34ThreadMGR.CService", "QOVAPDUThreadMGR.CService", "QOVATPDataFetch.CJob",
                           "QOVAMessageProcessor.CManager"})
        ComRegistry::unregisterClass(QString::fromLatin1(id));
}
