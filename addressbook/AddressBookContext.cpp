#include "addressbook/AddressBookContext.h"

#include "platform/sink/MessageSink.h"
#include "util/clsUtility.h"

#include <exception>

void AddressBookContext::log(const QString &text) const
{
    clsUtility().WriteLog(logFile, QString::fromLatin1(Prefix) + text, true, true);
}

void AddressBookContext::logError(const QString &sub, const QString &module, bool showBox) const
{
    logError(currentError(), sub, module, showBox);
}

void AddressBookContext::logError(const ErrorRecord &error, const QString &sub, const QString &module,
                                  bool showBox) const
{
    const QString text =
        QString::fromLatin1(Prefix) + QStringLiteral("Error occured. Sub: %1, Module: %2").arg(sub, module);
    clsUtility().LogError(logFile, error, text, false, true);
    if (showBox) {
        try {
            const QString shown = error.description.isEmpty() ? text : text + QStringLiteral("\r\n") + error.description;
            MessageSink::instance().show(shown, MessageSink::Exclamation);
        } catch (...) {
            // the block is written
        }
    }
}

ErrorRecord AddressBookContext::currentError()
{
    if (!std::current_exception())
        return {};
    return currentErrorRecord(5, QStringLiteral("QOVAAddressBook"));
}
