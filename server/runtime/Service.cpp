#include "server/runtime/Service.h"

#include "common/LogDate.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/console/IBaseData.h"
#include "server/runtime/RuntimeState.h"
#include "util/ErrorBlock.h"
#include "util/HexForm.h"
#include "util/RotatingLog.h"

#include <cerrno>
#include <exception>

int Service::ShowServerMessage(const QString &text, int style)
{
    return MessageSink::instance().show(text, style, QString::fromLatin1(MessageSink::DefaultTitle));
}

bool Service::AppendLogLine(const QString &logPath, const QString &text)
{
    return RotatingLog(logPath, true).write(text, false);
}

bool Service::LogLine(const QString &text)
{
    return AppendLogLine(RuntimeState::instance().ServerLogFile, logDateTime() + text);
}

void Service::LogErrorDetails(const QString &text, bool showBox, const ErrorRecord &error)
{
    if (showBox)
        ShowServerMessage(text, MessageSink::Exclamation);
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = logDateTime(now) + u' ';
    const QString &log = RuntimeState::instance().ServerLogFile;
    for (const QString &line : ErrorBlock::lines(error, text, ErrorBlock::Variant::WithDateTime, now))
        AppendLogLine(log, stamp + line);
}

void Service::LogErrorDetails(const QString &text, bool showBox)
{
    LogErrorDetails(text, showBox, currentError());
}

ErrorRecord Service::currentError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{-1, QString::fromLocal8Bit(e.what()), errno, QStringLiteral("QOVA")};
    } catch (...) {
        return ErrorRecord{-1, QStringLiteral("Unknown error"), 0, QStringLiteral("QOVA")};
    }
}

void Service::CountMessagesByStatus(const QString &kind, qint32 id)
{
    RuntimeState &s = RuntimeState::instance();
    s.UnsentCount = s.PendingCount = s.FailedCount = s.SentCount = s.ReceivedCount = 0;

    QString column;
    if (kind == QLatin1String("U"))
        column = QStringLiteral("USER_ID");
    else if (kind == QLatin1String("A"))
        column = QStringLiteral("ACCOUNT_ID");
    else
        throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"),
                             QStringLiteral("CountMessagesByStatus"));

    DbConnection db;
    if (!db.open(s.ServerDBString))
        throw ErrorException(-2147467259, db.lastError(), QStringLiteral("CountMessagesByStatus"));
    const QString head = QStringLiteral("SELECT %1,MESSAGE_STATUS,COUNT(MESSAGE_STATUS) AS MESSAGE_COUNT ").arg(column);
    const QString tail = QStringLiteral(" = ? GROUP BY %1,MESSAGE_STATUS").arg(column);

    auto out = db.query(head + QStringLiteral("FROM SMS_MESSAGE_POOL WHERE ") + column + tail, {id});
    if (!out)
        throw ErrorException(-2147217900, db.lastError(), QStringLiteral("CountMessagesByStatus"));
    for (out->moveFirst(); !out->isEof(); out->moveNext()) {
        const qint32 count = qint32(out->toLongLong(QStringLiteral("MESSAGE_COUNT")));
        switch (out->toInt(QStringLiteral("MESSAGE_STATUS"), -1)) {
        case 0: s.UnsentCount = count; break;
        case 1: s.PendingCount = count; break;
        case 2: s.FailedCount = count; break;
        case 3:
        case 4: s.SentCount += count; break;
        default: break;
        }
    }
    auto in = db.query(head + QStringLiteral("FROM SMS_MESSAGE_POOL_IN WHERE ") + column + tail, {id});
    if (!in)
        throw ErrorException(-2147217900, db.lastError(), QStringLiteral("CountMessagesByStatus"));
    for (in->moveFirst(); !in->isEof(); in->moveNext()) {
        if (in->toInt(QStringLiteral("MESSAGE_STATUS"), -1) == 0)
            s.ReceivedCount = qint32(in->toLongLong(QStringLiteral("MESSAGE_COUNT")));
    }
}

QString Service::HexEncode(const QString &text)
{
    return HexForm::encode(text);
}

QString Service::HexDecode(const QString &hex)
{
    const std::optional<QString> text = HexForm::decode(hex);
    if (!text)
        throw ErrorException(13, QStringLiteral("Type mismatch"), QStringLiteral("HexDecode"));
    return *text;
}

QString Service::PadZeros(const QString &text, int width)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > width)
        throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("PadZeros"));
    return QString(width - trimmed.size(), u'0') + trimmed;
}

QDateTime Service::DateOnly(const QDateTime &when)
{
    return QDateTime(when.date(), QTime(0, 0));
}

QString Service::GetTaskEventCode(const QString &taskCode)
{
    const std::shared_ptr<IBaseData> data = RuntimeState::instance().BaseData;
    if (!data)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("GetTaskEventCode"));
    std::optional<DbResultSet> rows = data->GetRemoteTasks(taskCode);
    if (!rows)
        throw ErrorException(91, QStringLiteral("Object variable or With block variable not set"),
                             QStringLiteral("GetTaskEventCode"));
    if (rows->isEof())
        return QString();
    const QVariant code = rows->value(QStringLiteral("KVS$EVENTS_CODE"));
    if (code.isNull())
        throw ErrorException(94, QStringLiteral("Invalid use of Null"), QStringLiteral("GetTaskEventCode"));
    return code.toString().trimmed();
}
