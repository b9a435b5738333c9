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
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, QStringLiteral("QOVAAddressBook")};
    } catch (...) {
        return ErrorRecord{5, QStringLiteral("Unknown error"), 0, QStringLiteral("QOVAAddressBook")};
    }
}
