#include "datafetch/CFetchText.h"

#include "common/CTimeout.h"
#include "common/JobSettings.h"
#include "datafetch/FileMover.h"
#include "datafetch/JobContext.h"
#include "datafetch/JobReaders.h"
#include "datafetch/MessageFileParser.h"
#include "datafetch/QueueWriter.h"
#include "datafetch/WildcardMatcher.h"
#include "platform/db/ReconnectingConnection.h"
#include "util/TextReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

using JobReaders::timeOfDay;

namespace {

constexpr qint32 FileAccessError = 75;

[[noreturn]] void throwFile(const QString &description)
{
    throw ErrorException(FileAccessError, description, QStringLiteral("CFetchText"));
}

qint32 wholeSetting(const QString &text)
{
    const double v = TextReaders::roundHalfEven(TextReaders::valLeading(text));
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return qint32(v);
}

} // namespace

CFetchText::CFetchText(JobContext &context, QObject *parent) : FetchJob(context, parent) {}

CFetchText::~CFetchText() = default;

QString CFetchText::StripNulls(QString &OriginalStr)
{
    const qsizetype nul = OriginalStr.indexOf(QChar(u'\0'));
    if (nul >= 0)
        OriginalStr.truncate(nul);
    return OriginalStr;
}

int CFetchText::GetFileCount(const QString &folder, const QString &pattern)
{
    return int(WildcardMatcher(pattern).matchingFiles(folder, QString::fromLatin1(ProbePrefix)).size());
}

qint16 CFetchText::StartTextJob(const QString &SystemUserid, qint32 JobID, const QString &JobName, qint32 OutAccount,
                                const QString &mStrDBtype, const QString &mStrDBcon, const QString &settingsText)
{
    Q_UNUSED(JobName)
    try {
        openServer(mStrDBcon, JobID);

        m_context.log(QStringLiteral("Reading source file locations and settings from INI"));
        const JobSettings::TextJob job = JobSettings(settingsText).textJob();
        m_unsent = job.unsent;
        m_sent = job.sent;
        m_error = job.error;
        m_ext = job.ext;
        m_maxSent = wholeSetting(job.maxSent);
        m_maxError = wholeSetting(job.maxError);
        m_every = job.every;
        m_context.log(QStringLiteral("Source file locations and settings reading complete"));

        createQueueWriter(mStrDBtype, OutAccount, SystemUserid.toInt());

        if (!CheckJobDefinition())
            return 0;

        startPolling(m_every, QStringLiteral("StartTextJob"));
        return 1;
    } catch (const ErrorException &e) {
        m_timer->StopTimer();
        m_context.logError(e.record(), QStringLiteral("Error occurred while loading Text Fetch settings.Sub:StartTextJob()"));
    } catch (...) {
        m_timer->StopTimer();
        m_context.logError(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, QStringLiteral("StartTextJob")},
                           QStringLiteral("Error occurred while loading Text Fetch settings.Sub:StartTextJob()"));
    }
    return 2;
}

bool CFetchText::CheckJobDefinition()
{
    try {
        struct Folder {
            QString path;
            const char *checking;
            const char *found;
        };
        const Folder folders[] = {
            {m_unsent, "Checking existence of UNSENT folder...", "UNSENT Folder found"},
            {m_sent, "Checking existence of SENT folder...", "SENT folder found"},
            {m_error, "Checking existence of ERROR folder...", "ERROR folder found"},
        };
        for (const Folder &f : folders) {
            m_context.log(QString::fromLatin1(f.checking));
            if (f.path.isEmpty() || !QFileInfo(f.path).isDir()) {
                m_context.log(QStringLiteral("The path ") + f.path + QStringLiteral(" does not exist. Cannot start Job."));
                return false;
            }
            m_context.log(QString::fromLatin1(f.found));
        }
        // Files would be "moved" onto themselves and queued again every pass.
        const QString unsent = QFileInfo(m_unsent).canonicalFilePath();
        if (unsent == QFileInfo(m_sent).canonicalFilePath() || unsent == QFileInfo(m_error).canonicalFilePath()) {
            m_context.log(QStringLiteral("The UNSENT folder must differ from the SENT and ERROR folders. Cannot start Job."));
            return false;
        }
        for (const Folder &f : folders) {
            if (!CheckWritePermission(f.path)) {
                m_context.log(QStringLiteral("Could not write to the path ") + f.path + QStringLiteral(". Cannot start Job."));
                return false;
            }
        }
        return true;
    } catch (...) {
        m_context.logError(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, QStringLiteral("CheckJobDefinition")},
                           QStringLiteral("Error occurred while validating job defination. Sub:CheckJobDefinition()"));
        return false;
    }
}

bool CFetchText::CheckWritePermission(const QString &folder)
{
    // A probe of its own name, so that no dropped file is ever touched.
    QTemporaryFile probe(QDir(folder).filePath(QString::fromLatin1(ProbePrefix) + QStringLiteral("XXXXXX")));
    if (!probe.open() || probe.write("test line\r\n") < 0 || !probe.flush()) {
        m_context.logError(ErrorRecord{FileAccessError, probe.errorString(), 0, QStringLiteral("CheckWritePermission")},
                           QStringLiteral("Error while checking write permission. Sub: CheckWritePermission()"));
        return false;
    }
    probe.close();
    return true; // the probe is removed with the object
}

void CFetchText::SendMessagesFromTextFile()
{
    const QString errorText = QStringLiteral("Error while posting messages. Sub : SendMessagesFromTextFile()");
    try {
        const WildcardMatcher matcher(m_ext);
        QStringList files = settledFiles(matcher.matchingFiles(m_unsent, QString::fromLatin1(ProbePrefix)));
        // One try a poll for a lost connection; one that only polled may
        // have been dropped by the server, so it is checked before use.
        if (!m_server->ensureOpen(files.isEmpty() ? -1 : 0) || !settlePending() || !endOutage()) {
            beginOutage();
            return;
        }
        // A file queued before the connection went may have moved on since;
        // one still pending is not taken again.
        files.removeIf([this](const QString &name) {
            const QString path = QDir(m_unsent).filePath(name);
            return !QFileInfo::exists(path) || isPending({path});
        });
        if (files.isEmpty())
            return;

        bool handled = false;
        bool lost = false;
        for (const QString &name : files) {
            if (!handled) {
                m_timer->StopTimer();
                m_context.log(QStringLiteral("Unsent messages found, initiating message posting...") + timeOfDay());
            }
            handled = true;
            const QString path = QDir(m_unsent).filePath(name);
            QString moveError;
            const int queued = ProcessMessageFile(path);
            if (queued < 0) {
                lost = true;
                break;
            }
            if (queued == 1) {
                fileQueued(path);
            } else {
                if (!FileMover::moveInto(path, m_error, &moveError))
                    throwFile(QStringLiteral("Cannot move ") + path + QStringLiteral(": ") + moveError);
                m_context.log(QStringLiteral("Message posting failed"));
            }
            if (stopAfterItem())
                break;
        }
        m_context.log(QStringLiteral("Message posting completed ") + timeOfDay());
        if (lost) {
            beginOutage();
            return;
        }
        if (!handled)
            return;
        if (m_maxSent > 0)
            trimFolder(m_sent, m_maxSent);
        if (m_maxError > 0)
            trimFolder(m_error, m_maxError);
        if (!m_stopRequested)
            resumePolling();
    } catch (const ErrorException &e) {
        failPass(e.record(), errorText);
    } catch (...) {
        failPass(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, QStringLiteral("SendMessagesFromTextFile")},
                 errorText);
    }
}

int CFetchText::ProcessMessageFile(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString errorText = QStringLiteral("Error while processing message ") + name
        + QStringLiteral(". Sub: ProcessMessageFile().");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_context.logError(ErrorRecord{FileAccessError, file.errorString(), 0, QStringLiteral("ProcessMessageFile")},
                           errorText);
        return 0;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    const MessageFileParser::Outcome outcome = MessageFileParser::parse(
        bytes, name, created,
        {m_context.DefaultSourceAddr, m_context.DefaultDestAddrTon, m_context.DefaultDestAddrNpi});
    switch (outcome.kind) {
    case MessageFileParser::Outcome::Kind::Rejected:
        m_context.log(outcome.logLine);
        return 0;
    case MessageFileParser::Outcome::Kind::Error:
        m_context.logError(outcome.error, errorText);
        return 0;
    case MessageFileParser::Outcome::Kind::Accepted:
        break;
    }
    ErrorRecord error;
    switch (insertAndCommit(outcome.row, {path}, QStringLiteral("Message file ") + name, &error)) {
    case QueueResult::Queued:
        return 1;
    case QueueResult::Lost:
        return -1;
    case QueueResult::Failed:
    case QueueResult::CommitRefused:
    case QueueResult::Withdrawn:
        break;
    }
    m_context.logError(error, errorText);
    return 0;
}

void CFetchText::fileQueued(const QString &path)
{
    QString moveError;
    if (FileMover::moveInto(path, m_sent, &moveError)) {
        m_context.log(QStringLiteral("Message posted successfully"));
        return;
    }
    m_context.log(QStringLiteral("Message queued but file could not be moved: ") + QFileInfo(path).fileName());
    if (!QFile::remove(path))
        throwFile(QStringLiteral("Cannot move or delete ") + path + QStringLiteral(": ") + moveError);
}

FetchJob::Settled CFetchText::settleItem(const Settlement &step)
{
    const QString path = step.item.value(0).toString();
    if (!step.queued) {
        m_context.log(step.label + QStringLiteral("\r\n\t\tThe message was not queued; the file is taken again."));
        return Settled::Done;
    }
    if (!QFileInfo::exists(path)) {
        m_context.log(QStringLiteral("Message posted successfully"));
        return Settled::Done; // moved away by hand meanwhile
    }
    try {
        fileQueued(path);
    } catch (const ErrorException &e) {
        m_context.logError(e.record(), step.label + QStringLiteral(": the message is queued, the file is moved at the "
                                                                   "next pass."));
        return Settled::Kept;
    }
    return Settled::Done;
}

QStringList CFetchText::settledFiles(const QStringList &files)
{
    QHash<QString, FileStamp> seen;
    QStringList settled;
    for (const QString &name : files) {
        const QFileInfo info(QDir(m_unsent).filePath(name));
        const FileStamp stamp{info.size(), info.lastModified()};
        seen.insert(name, stamp);
        const auto previous = m_previousPoll.constFind(name);
        if (previous != m_previousPoll.constEnd() && *previous == stamp)
            settled << name;
    }
    m_previousPoll = std::move(seen);
    return settled;
}

void CFetchText::trimFolder(const QString &folder, qint32 limit)
{
    const QStringList files = WildcardMatcher(m_ext).matchingFiles(folder, QString::fromLatin1(ProbePrefix));
    const qsizetype excess = files.size() - limit;
    for (qsizetype i = 0; i < excess; ++i) {
        const QString path = QDir(folder).filePath(files.at(i));
        if (!QFile::remove(path))
            throwFile(QStringLiteral("Cannot delete ") + path);
    }
}

void CFetchText::StopTextJob()
{
    stop(QStringLiteral("Error occured while stopping Job. Sub: StopTextJob()."), QStringLiteral("StopTextJob"));
}
