#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

// Small server objects registered under the system's ProgIDs, for tests
// that run before (or without) the real workers, jobs and processor. Each
// call is recorded in one process-wide journal ("StartSMPP 5 <agents>").
struct StandInJournal {
    static StandInJournal &instance();
    void clear();
    void add(const QString &entry, QThread *thread);
    QStringList entries() const;
    QList<QThread *> threads() const;

    // Results the next calls give: start results per id (default 1), the
    // AccountError flag per id, processor status after a start and after a
    // stop.
    QHash<qint32, int> startResults;
    QHash<qint32, bool> accountErrors;
    int processorStatusAfterStart = 1;
    int processorStatusAfterStop = 0;
    bool throwOnJobStart = false;
    int liveObjects = 0;

    mutable QMutex mutex;

private:
    QStringList m_entries;
    QList<QThread *> m_threads;
};

class StandInWorker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AccountError READ AccountError)

public:
    explicit StandInWorker(bool smpp);
    ~StandInWorker() override;

    Q_INVOKABLE void setCallerID(const QString &id) { m_callerId = id; }
    Q_INVOKABLE qint16 StartSMPP(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                                 const QString &strAgentList);
    Q_INVOKABLE qint16 StartPhone(const QString &mStrDBtype, const QString &mStrDBcon, qint32 accountid,
                                  const QString &strAgentList);
    Q_INVOKABLE qint16 StopSMPP();
    Q_INVOKABLE qint16 StopPhone();
    bool AccountError() const;

private:
    qint16 start(const char *member, const QString &dbType, const QString &dbCon, qint32 id, const QString &agents);

    bool m_smpp;
    QString m_callerId;
    qint32 m_id = 0;
};

class StandInJob : public QObject
{
    Q_OBJECT

public:
    StandInJob();
    ~StandInJob() override;
    Q_INVOKABLE qint16 StartJob(qint32 JobID, const QString &mStrDBtype, const QString &mStrDBcon,
                                qint32 SystemUserid);
    Q_INVOKABLE bool StopJob();

private:
    qint32 m_id = 0;
};

class StandInProcessor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint16 Status READ Status)

public:
    StandInProcessor();
    ~StandInProcessor() override;
    Q_INVOKABLE qint16 StartManager(const QString &SystemUserID, const QString &CID, const QString &DBType,
                                    const QString &DBConStr, const QString &LogFilePath);
    Q_INVOKABLE qint16 StopManager();
    qint16 Status() const { return m_status; }

private:
    qint16 m_status = 0;
};

// Registers the four ProgIDs with the stand-ins; unregisterStandIns removes them.
void registerStandIns();
void unregisterStandIns();
