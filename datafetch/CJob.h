#pragma once

#include "datafetch/JobContext.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class CFetchDB;
class CFetchText;

// One running data-fetching job, created by ProgID "QOVATPDataFetch.CJob" on
// an apartment thread of its own: it loads the job's SMS_JOBS row and its
// connection's sending defaults, hands the settings text to the job object
// of the job's TYPE (1 database table, 2 text files) and records whether
// that object reported a failed pass. Release it on its own thread, never
// from inside a running pass.
class CJob : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVATPDataFetch.CJob";

    explicit CJob(QObject *parent = nullptr);
    ~CJob() override;

    // 1 the job object started; 2 loaded, but its object did not start;
    // 0 nothing started.
    qint16 StartJob(qint32 JobID, const QString &mStrDBtype, const QString &mStrDBcon, qint32 SystemUserid);
    // True when the stop went through (also after a failed pass, when the
    // job object is left alone); false when an error was trapped.
    bool StopJob();
    // A pass failed; never reset.
    bool JobError() const { return m_jobError; }

    QString JobLogFile() const { return m_context.JobLogFile; }
    qint32 BatchSize() const { return m_batchSize; }
    CFetchDB *dbJob() const { return m_dbJob.get(); }
    CFetchText *textJob() const { return m_textJob.get(); }

    // The rows of one database fetch for the job's connection: "P" the poll
    // interval, "S" interval times the messages per interval, else 0. Each
    // number is read from its leading digits and rounded halves to even;
    // Null reads as 0.
    static qint32 BatchSizeFor(const QVariant &accountType, const QVariant &dataPollInterval,
                               const QVariant &maxMessages);

private:
    bool LoadJobData();
    void onJobError();

    JobContext m_context;
    std::unique_ptr<CFetchDB> m_dbJob;
    std::unique_ptr<CFetchText> m_textJob;
    qint32 m_jobId = 0;
    QString m_dbType;
    QString m_dbCon;
    qint32 m_systemUserid = 0;
    QString m_name;
    QString m_type;
    qint32 m_outAccount = 0;
    QString m_settings;
    qint32 m_batchSize = 0;
    bool m_jobError = false;
};
