#include "rules/RulesLog.h"

#include "common/ProgramFolder.h"
#include "platform/sink/MessageSink.h"
#include "util/clsUtility.h"

#include <exception>

namespace {

ErrorRecord currentError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, QStringLiteral("QOVAMessageRules")};
    } catch (...) {
        return ErrorRecord{5, QStringLiteral("Unknown error"), 0, QStringLiteral("QOVAMessageRules")};
    }
}

} // namespace

QString RulesLog::logFile()
{
    return programFilePath(QStringLiteral("QOVA.log"));
}

void RulesLog::write(const QString &text)
{
    clsUtility().WriteLog(logFile(), QString::fromLatin1(Prefix) + text, true, true);
}

void RulesLog::writeError(const QString &sub, const QString &module, bool showBox)
{
    const ErrorRecord error = currentError();
    const QString text =
        QString::fromLatin1(Prefix) + QStringLiteral("Error occured. Sub: %1, Module: %2").arg(sub, module);
    clsUtility().LogError(logFile(), error, text, false, true);
    if (!showBox)
        return;
    try {
        MessageSink::instance().show(error.description.isEmpty() ? text : text + QStringLiteral("\r\n") + error.description,
                                     MessageSink::Exclamation);
    } catch (...) {
        // the block is written
    }
}

void RulesLog::guard(const char *sub, const char *module, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        writeError(QString::fromLatin1(sub), QString::fromLatin1(module), true);
    }
}
