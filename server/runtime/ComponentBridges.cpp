#include "server/runtime/ComponentBridges.h"

#include "platform/com/ComRegistry.h"

#include <QObject>
#include <QVariant>

#include <memory>

// Each front owns the real object, made on the same apartment thread, and
// offers the members the runtime calls by name.

#ifdef QOVA_HAVE_QOVATPDataFetch
#include "datafetch/CJob.h"

namespace {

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

#ifdef QOVA_HAVE_QOVASMPP34ThreadMGR
#include "workers/smpp/CService.h"

namespace {

class SmppWorkerFront : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AccountError READ AccountError)

public:
    Q_INVOKABLE void setCallerID(const QString &id) { m_worker.setCallerID(QVariant(id)); }
    Q_INVOKABLE qint16 StartSMPP(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                                 const QString &strAgentList)
    {
        return m_worker.StartSMPP(mStrDBtype, mStrDBcon, accountid, QVariant(strAgentList));
    }
    Q_INVOKABLE qint16 StopSMPP() { return m_worker.StopSMPP(); }
    bool AccountError() const { return m_worker.AccountError(); }

private:
    QOVASMPP34ThreadMGR::CService m_worker;
};

} // namespace
#endif

#ifdef QOVA_HAVE_QOVAPDUThreadMGR
#include "workers/modem/CService.h"

namespace {

class PhoneWorkerFront : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AccountError READ AccountError)

public:
    Q_INVOKABLE void setCallerID(const QString &id) { m_worker.setCallerID(id); }
    Q_INVOKABLE qint16 StartPhone(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                                  const QString &strAgentList)
    {
        return m_worker.StartPhone(mStrDBtype, mStrDBcon, accountid, QVariant(strAgentList));
    }
    Q_INVOKABLE qint16 StopPhone() { return m_worker.StopPhone(); }
    Q_INVOKABLE QString DetectPhone(const QString &strPortName, const QString &strIMEI, bool GetInfo,
                                    qint16 intLatency)
    {
        return m_worker.DetectPhone(strPortName, strIMEI, GetInfo, intLatency);
    }
    bool AccountError() const { return m_worker.AccountError(); }

private:
    QOVAPDUThreadMGR::CService m_worker;
};

} // namespace
#endif

#ifdef QOVA_HAVE_QOVAMessageProcessor
#include "processor/CManager.h"

namespace {

class ProcessorFront : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint16 Status READ Status)

public:
    Q_INVOKABLE qint16 StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                                    const QString &DBConStr, const QString &LogFilePath)
    {
        return m_manager.StartManager(SystemUserID, CID, DBType, DBConStr, LogFilePath);
    }
    Q_INVOKABLE qint16 StopManager() { return m_manager.StopManager(); }
    Q_INVOKABLE QString GetData() { return m_manager.GetData(); }
    qint16 Status() const { return m_manager.Status(); }

private:
    QOVAMessageProcessor::CManager m_manager;
};

} // namespace
#endif

#ifdef QOVA_HAVE_QOVAMsgTemplates
#include "templates/Manager.h"
#endif

#ifdef QOVA_HAVE_QOVAAddressBook
#include "addressbook/clsMain.h"
#endif

#ifdef QOVA_HAVE_QOVAImpExp
#include "impexp/Manager.h"
#endif

#ifdef QOVA_HAVE_QOVAMessageRules
#include "rules/RuleUI.h"
#endif

void ComponentBridges::install()
{
#ifdef QOVA_HAVE_QOVAAddressBook
    clsMain::registerClass();
#endif
#ifdef QOVA_HAVE_QOVATPDataFetch
    ComRegistry::registerClass(QString::fromLatin1(CJob::ProgID), [] { return std::make_unique<JobFront>(); });
#endif
#ifdef QOVA_HAVE_QOVASMPP34ThreadMGR
    ComRegistry::registerClass(QString::fromLatin1(QOVASMPP34ThreadMGR::CService::ProgID), [] { return std::make_unique<SmppWorkerFront>(); });
#endif
#ifdef QOVA_HAVE_QOVAPDUThreadMGR
    ComRegistry::registerClass(QString::fromLatin1(QOVAPDUThreadMGR::CService::ProgID),
                               [] { return std::make_unique<PhoneWorkerFront>(); });
#endif
#ifdef QOVA_HAVE_QOVAMessageProcessor
    ComRegistry::registerClass(QString::fromLatin1(QOVAMessageProcessor::CManager::ProgID),
                               [] { return std::make_unique<ProcessorFront>(); });
#endif
#ifdef QOVA_HAVE_QOVAMsgTemplates
    templates::Manager::registerClass();
#endif
#ifdef QOVA_HAVE_QOVAMessageRules
    RuleUI::registerClass();
#endif
#ifdef QOVA_HAVE_QOVAImpExp
    impexp::Manager::registerClass();
#endif
}

#if defined(QOVA_HAVE_QOVATPDataFetch) || defined(QOVA_HAVE_QOVASMPP34ThreadMGR) || defined(QOVA_HAVE_QOVAPDUThreadMGR) \
    || defined(QOVA_HAVE_QOVAMessageProcessor)
#include "ComponentBridges.moc"
#endif
