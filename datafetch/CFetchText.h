#pragma once

#include "datafetch/FetchJob.h"

#include <QDateTime>
#include <QHash>
#include <QString>

// The job object of a text-file job: every poll interval it queues the
// message files of its UNSENT folder, moves each to SENT when its message
// was queued and to ERROR otherwise, and trims both folders to their limits.
// Lives on its job's thread; a new one for every start.
class CFetchText : public FetchJob
{
    Q_OBJECT

public:
    // Prefix of the probe files that test whether a folder can be written.
    static constexpr auto ProbePrefix = ".qova-writetest-";

    explicit CFetchText(JobContext &context, QObject *parent = nullptr);
    ~CFetchText() override;

    // 1 the job runs; 0 a folder failed its check; 2 an error stopped the start.
    qint16 StartTextJob(const QString &SystemUserid, qint32 JobID, const QString &JobName, qint32 OutAccount,
                        const QString &mStrDBtype, const QString &mStrDBcon, const QString &settingsText);
    // Stops the timer, asks a running pass to end after its current file,
    // then writes STATE 0.
    void StopTextJob();

    // The text before the first NUL; the argument is shortened the same way.
    static QString StripNulls(QString &OriginalStr);
    // Matching regular files of the folder.
    static int GetFileCount(const QString &folder, const QString &pattern);

    // One pass, as a timer tick runs it.
    void SendMessagesFromTextFile();

protected:
    void runPass() override { SendMessagesFromTextFile(); }

private:
    Settled settleItem(const Settlement &step) override;
    bool CheckJobDefinition();
    bool CheckWritePermission(const QString &folder);
    // 1 queued, 0 otherwise; -1 the QOVA database connection was lost and
    // the file stays where it is.
    int ProcessMessageFile(const QString &path);
    // A queued file goes to SENT; when it cannot, it is deleted, since a
    // file left in UNSENT would be queued again. Throws when neither works.
    void fileQueued(const QString &path);
    // Throws when more than the limit's files remain and one cannot be deleted.
    void trimFolder(const QString &folder, qint32 limit);
    // The matching files whose size and modification time are what the
    // previous poll saw; every file is remembered for the next poll. A file
    // that is still being written changes between two polls and waits.
    QStringList settledFiles(const QStringList &files);

    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &) const = default;
    };
    QHash<QString, FileStamp> m_previousPoll;

    QString m_unsent;
    QString m_sent;
    QString m_error;
    QString m_ext;
    qint32 m_maxSent = 0;
    qint32 m_maxError = 0;
    QString m_every;
};
