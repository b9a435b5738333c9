#include "agents/demo/DemoLog.h"

#include "common/SecretMask.h"
#include "util/ErrorBlock.h"
#include "util/RotatingLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

QString withSuffix(const QString &logFile, const QString &suffix)
{
    const qsizetype slash = qMax(logFile.lastIndexOf(QLatin1Char('/')), logFile.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = logFile.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return logFile + suffix;
    return logFile.left(dot) + suffix + logFile.mid(dot);
}

// One mutex per file for the whole process: rollover and append are one step.
QMutex &mutexFor(const QString &path)
{
    static QMutex mapMutex;
    static QHash<QString, std::shared_ptr<QMutex>> mutexes;
    QMutexLocker lock(&mapMutex);
    auto &mutex = mutexes[QFileInfo(path).absoluteFilePath()];
    if (!mutex)
        mutex = std::make_shared<QMutex>();
    return *mutex;
}

} // namespace

QString DemoLog::currentFile(const QString &logFile)
{
    return withSuffix(logFile, QStringLiteral("[01]"));
}

QString DemoLog::previousFile(const QString &logFile)
{
    return withSuffix(logFile, QStringLiteral("[02]"));
}

bool DemoLog::write(const QString &logFile, const QString &text, bool timeStamp, bool rotating)
{
    if (logFile.isEmpty())
        return false;
    const QString target = rotating ? currentFile(logFile) : logFile;
    QMutexLocker lock(&mutexFor(target));
    if (rotating) {
        const QFileInfo info(target);
        if (info.exists() && info.size() > RolloverSize) {
            const QString previous = previousFile(logFile);
            QFile::remove(previous);
            if (!QFile::copy(target, previous))
                return false;
            QFile live(target);
            if (!live.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
        }
    }
    // The system's stamping rule; only the rollover is the demo's own.
    const QString line = RotatingLog::stampedLine(text, timeStamp);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    return file.write(bytes) == bytes.size();
}

bool DemoLog::errorBlock(const QString &logFile, const ErrorRecord &error, const QString &text)
{
    ErrorRecord masked = error;
    masked.description = maskSecrets(error.description);
    const QStringList lines = ErrorBlock::lines(masked, text, ErrorBlock::Variant::WithDateTime);
    bool ok = true;
    for (int i = 0; i < lines.size(); ++i)
        ok = write(logFile, lines.at(i), i + 1 < lines.size()) && ok;
    return ok;
}
