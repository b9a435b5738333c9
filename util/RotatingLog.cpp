#include "util/RotatingLog.h"

#include "common/LogDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct RotatingLog::PathState {
    QMutex mutex;
    bool warned = false; // a failure was reported and no line succeeded since
};

std::shared_ptr<RotatingLog::PathState> RotatingLog::stateFor(const QString &target)
{
    static QMutex mapMutex;
    static QHash<QString, std::shared_ptr<PathState>> states;
    QMutexLocker lock(&mapMutex);
    auto &state = states[target];
    if (!state)
        state = std::make_shared<PathState>();
    return state;
}

namespace {

QString canonical(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

} // namespace

RotatingLog::RotatingLog(const QString &logFile, bool rotating)
    : m_logFile(logFile),
      m_rotating(rotating),
      // An empty path or a folder name has no file to write; it still warns
      // once, not at every line, under the name it was given.
      m_noFileName(logFile.isEmpty() || logFile.endsWith(u'/')),
      m_target(m_noFileName ? logFile : canonical(targetFileName())),
      m_state(stateFor(m_target))
{
}

RotatingLog::NameParts RotatingLog::split(const QString &logFile)
{
    const qsizetype slash = logFile.lastIndexOf(u'/');
    const qsizetype dot = logFile.lastIndexOf(u'.');
    if (dot <= slash)
        return {logFile, QString()};
    return {logFile.left(dot), logFile.mid(dot)};
}

QString RotatingLog::liveFileName(const QString &logFile)
{
    return partFileName(logFile, 1);
}

QString RotatingLog::partFileName(const QString &logFile, int part)
{
    const NameParts parts = split(logFile);
    return parts.base + QStringLiteral("[%1]").arg(part, 2, 10, QLatin1Char('0')) + parts.extension;
}

QString RotatingLog::targetFileName() const
{
    return m_rotating ? liveFileName(m_logFile) : m_logFile;
}

QString RotatingLog::archiveFileName(const QDateTime &when) const
{
    const NameParts parts = split(m_logFile);
    return parts.base + u'_' + when.toString(QStringLiteral("yyyyMMddhhmm")) + parts.extension;
}

QString RotatingLog::stampedLine(const QString &message, bool timeStamp, const QDateTime &when)
{
    if (timeStamp && !isBlank(message))
        return logDateTime(when) + u' ' + message;
    return message;
}

bool RotatingLog::write(const QString &message, bool timeStamp) const
{
    return append(stampedLine(message, timeStamp));
}

bool RotatingLog::writeLines(const QStringList &messages, bool timeStamp) const
{
    bool all = true;
    for (const QString &message : messages)
        all = write(message, timeStamp) && all;
    return all;
}

namespace {

// Opened for appending at every line, so a log file deleted or renamed
// meanwhile is made anew; -1 and errno on a failure.
int openForAppend(const QByteArray &path)
{
    int fd;
    do {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

bool RotatingLog::emptyFile(const QString &partFile)
{
    if (partFile.isEmpty())
        return false;
    const QString target = canonical(partFile);
    const std::shared_ptr<PathState> state = stateFor(target);
    QMutexLocker lock(&state->mutex);
    int fd;
    do {
        fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT;
    ::close(fd);
    return true;
}

bool RotatingLog::append(const QString &line) const
{
    PathState &state = *m_state;
    QMutexLocker lock(&state.mutex);

    if (m_noFileName) {
        if (!state.warned) {
            state.warned = true;
            qWarning("Log line not written: no log file name given (\"%s\")", qUtf8Printable(m_target));
        }
        return false;
    }

    const QByteArray path = QFile::encodeName(m_target);
    QString failure;
    int fd = openForAppend(path);
    struct stat info{};
    if (fd >= 0 && m_rotating && ::fstat(fd, &info) == 0 && info.st_size > RolloverSize) {
        ::close(fd);
        const QDateTime now = QDateTime::currentDateTime();
        const NameParts parts = split(canonical(m_logFile));
        const QString stamp = now.toString(QStringLiteral("yyyyMMddhhmm"));
        // A second rollover within the same minute must not lose the first.
        bool copied = false;
        for (int n = 1; n < 10000 && !copied; ++n) {
            const QString archive = parts.base + u'_' + stamp
                + (n == 1 ? QString() : u'_' + QString::number(n)) + parts.extension;
            if (QFileInfo::exists(archive))
                continue;
            copied = QFile::copy(m_target, archive);
            if (!copied && !QFileInfo::exists(archive))
                break;
        }
        // Without an archive the live file is kept whole and keeps growing.
        if (copied && !QFile::resize(m_target, 0))
            failure = QStringLiteral("cannot empty the live file after its rollover");
        else if (!copied)
            failure = QStringLiteral("cannot copy the live file to its archive");
        fd = openForAppend(path);
    }

    bool written = false;
    if (fd >= 0) {
        written = writeAll(fd, line.toUtf8() + "\r\n");
        if (!written)
            failure = qt_error_string(errno);
        ::close(fd);
    } else {
        failure = qt_error_string(errno);
    }

    if (written && failure.isEmpty()) {
        state.warned = false;
    } else if (!state.warned) {
        state.warned = true;
        qWarning("Log file %s: %s", qUtf8Printable(m_target), qUtf8Printable(failure));
    }
    return written;
}
