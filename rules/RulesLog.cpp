#include "rules/RulesLog.h"

#include "common/ProgramFolder.h"
#include "platform/sink/MessageSink.h"
#include "server/runtime/Service.h"
#include "util/clsUtility.h"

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
    // The error being handled, as the management program records it.
    const ErrorRecord error = Service::currentError();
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
