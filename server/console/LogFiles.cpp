#include "server/console/LogFiles.h"

#include "common/ErrorRecord.h"
#include "common/LogFileNames.h"
#include "common/ProgramFolder.h"
#include "common/Windows1252.h"
#include "server/console/IBaseData.h"
#include "server/runtime/RuntimeState.h"
#include "util/RotatingLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

bool inProgramFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(QDir::cleanPath(path));
    return file.isAbsolute() && file.absolutePath() == QDir::cleanPath(programFolder());
}

QString decodedLog(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? Windows1252::toUnicode(bytes) : text;
}

std::optional<DbResultSet> rowsOf(LogFiles::Kind kind, IBaseData &data)
{
    switch (kind) {
    case LogFiles::Kind::Connections: return data.GetAccountData();
    case LogFiles::Kind::KeywordProcessors: return data.GetServiceData();
    case LogFiles::Kind::Jobs: return data.GetJobs();
    default: return DbResultSet();
    }
}

QString keyPrefix(LogFiles::Kind kind)
{
    switch (kind) {
    case LogFiles::Kind::Connections: return QStringLiteral("AC");
    case LogFiles::Kind::KeywordProcessors: return QStringLiteral("SV");
    default: return QStringLiteral("JB");
    }
}

QString jobTypeText(const QString &type)
{
    if (type == QLatin1String("1"))
        return QStringLiteral("DB Fetch");
    if (type == QLatin1String("2"))
        return QStringLiteral("Text Fetch");
    return QString();
}

} // namespace

QString LogFiles::listCaption(Kind kind)
{
    switch (kind) {
    case Kind::Connections: return QStringLiteral("Available Accounts");
    case Kind::KeywordProcessors: return QStringLiteral("Available Agent Services");
    case Kind::Jobs: return QStringLiteral("Jobs");
    default: return QString();
    }
}

bool LogFiles::hasTypeColumn(Kind kind)
{
    return kind == Kind::Connections || kind == Kind::Jobs;
}

QList<LogFiles::Entry> LogFiles::entries(Kind kind, IBaseData &data)
{
    QList<Entry> list;
    if (listCaption(kind).isEmpty())
        return list;
    std::optional<DbResultSet> rows = rowsOf(kind, data);
    if (!rows)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("QOVA"));
    for (rows->moveFirst(); !rows->isEof(); rows->moveNext()) {
        Entry entry{keyPrefix(kind) + rows->text(QStringLiteral("ID")), rows->text(QStringLiteral("NAME")), {}};
        if (kind == Kind::Connections)
            entry.type = rows->text(QStringLiteral("TYPE"));
        else if (kind == Kind::Jobs)
            entry.type = jobTypeText(rows->text(QStringLiteral("TYPE")));
        list.append(entry);
    }
    return list;
}

QString LogFiles::basePath(Kind kind, const std::optional<Entry> &entry)
{
    QString path;
    switch (kind) {
    case Kind::Server: path = RuntimeState::instance().ServerLogFile; break;
    case Kind::Import: path = LogFileNames::importLogPath(); break;
    case Kind::Export: path = LogFileNames::exportLogPath(); break;
    case Kind::Connections:
        if (entry)
            path = LogFileNames::connectionLogPath(entry->name);
        break;
    case Kind::KeywordProcessors:
        if (entry)
            path = LogFileNames::keywordProcessorLogPath(entry->name, entry->id());
        break;
    case Kind::Jobs:
        if (entry)
            path = LogFileNames::jobLogPath(entry->name, entry->id());
        break;
    }
    return inProgramFolder(path) ? path : QString();
}

QStringList LogFiles::partFiles(const QString &basePath)
{
    if (!inProgramFolder(basePath))
        return {};
    return {RotatingLog::partFileName(basePath, 2), RotatingLog::partFileName(basePath, 1)};
}

QStringList LogFiles::shownParts(const QString &basePath)
{
    const QStringList parts = partFiles(basePath);
    if (parts.isEmpty())
        return {basePath};
    QStringList shown;
    for (const QString &part : parts) {
        if (QFileInfo(part).isFile())
            shown << part;
    }
    return shown.isEmpty() ? QStringList{parts.last()} : shown;
}

qint64 LogFiles::size(const QString &basePath)
{
    qint64 bytes = 0;
    for (const QString &part : partFiles(basePath)) {
        const QFileInfo file(part);
        if (file.isFile())
            bytes += file.size();
    }
    return bytes;
}

QString LogFiles::sizeText(qint64 bytes, const QLocale &locale)
{
    double value = double(bytes);
    QString unit = QStringLiteral(" Bytes");
    if (bytes > 1048576) {
        value /= 1048576;
        unit = QStringLiteral(" MB");
    } else if (bytes > 1024) {
        value /= 1024;
        unit = QStringLiteral(" KB");
    }
    // One or two decimals, no thousands separator.
    QString digits = QString::number(value, 'f', 2);
    if (digits.endsWith(u'0'))
        digits.chop(1);
    return digits.replace(u'.', locale.decimalPoint()) + unit;
}

QString LogFiles::loadText(const QString &basePath)
{
    QString text;
    for (const QString &part : partFiles(basePath)) {
        if (!QFileInfo::exists(part))
            continue;
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly))
            throw ErrorException(75, file.errorString(), QStringLiteral("QOVA"));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ErrorException(75, file.errorString(), QStringLiteral("QOVA"));
        text += decodedLog(bytes);
    }
    return text;
}

bool LogFiles::reset(const QString &basePath)
{
    for (const QString &part : partFiles(basePath)) {
        if (!RotatingLog::emptyFile(part))
            return false;
    }
    return true;
}
