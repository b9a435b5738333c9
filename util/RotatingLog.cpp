#include "util/RotatingLog.h"

#include "common/LogDate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

// One per canonical target path, for the life of the process.
struct PathState {
    QMutex mutex;
    bool warned = false; // a failure was reported and no line succeeded since
};

std::shared_ptr<PathState> stateFor(const QString &canonicalPath)
{
    static QMutex mapMutex;
    static QHash<QString, std::shared_ptr<PathState>> states;
    QMutexLocker lock(&mapMutex);
    auto &state = states[canonicalPath];
    if (!state)
        state = std::make_shared<PathState>();
    return state;
}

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
    : m_logFile(logFile), m_rotating(rotating)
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
    const NameParts parts = split(logFile);
    return parts.base + QStringLiteral("[01]") + parts.extension;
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

bool RotatingLog::append(const QString &line) const
{
    // An empty path or a folder name has no file to write; it still warns
    // once, not at every line, under the name it was given.
    const bool noFileName = m_logFile.isEmpty() || m_logFile.endsWith(u'/');
    const QString target = noFileName ? m_logFile : canonical(targetFileName());
    const std::shared_ptr<PathState> state = stateFor(target);
    QMutexLocker lock(&state->mutex);

    if (noFileName) {
        if (!state->warned) {
            state->warned = true;
            qWarning("Log line not written: no log file name given (\"%s\")", qUtf8Printable(target));
        }
        return false;
    }

    QString failure;
    if (m_rotating) {
        const QFileInfo live(target);
        if (live.exists() && live.size() > RolloverSize) {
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
                copied = QFile::copy(target, archive);
                if (!copied && !QFileInfo::exists(archive))
                    break;
            }
            // Without an archive the live file is kept whole and keeps growing.
            if (copied && !QFile::resize(target, 0))
                failure = QStringLiteral("cannot empty the live file after its rollover");
            else if (!copied)
                failure = QStringLiteral("cannot copy the live file to its archive");
        }
    }

    QFile file(target);
    const QByteArray data = line.toUtf8() + "\r\n";
    bool written = false;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        written = file.write(data) == data.size() && file.flush();
        if (!written)
            failure = file.errorString();
        file.close();
    } else {
        failure = file.errorString();
    }

    if (written && failure.isEmpty()) {
        state->warned = false;
    } else if (!state->warned) {
        state->warned = true;
        qWarning("Log file %s: %s", qUtf8Printable(target), qUtf8Printable(failure));
    }
    return written;
}
