#pragma once

#include "common/ErrorRecord.h"

#include <QString>

// What every object and window of the address book works with: the server
// connection, its DBType word and the component's log.
struct AddressBookContext {
    static constexpr auto Prefix = "QOVAAddressBook: ";

    QString connectionString;
    QString dbType; // upper-cased
    QString logFile;

    // A progress line: the prefix, then the text, time-stamped.
    void log(const QString &text) const;
    // The error block of "QOVAAddressBook: Error occured. Sub: <sub>, Module:
    // <module>" for the error being handled (call it inside a catch block).
    // With showBox the text and the error's description are shown as a warning.
    void logError(const QString &sub, const QString &module, bool showBox = false) const;
    void logError(const ErrorRecord &error, const QString &sub, const QString &module, bool showBox) const;

    // The error being handled; call it inside a catch block only.
    static ErrorRecord currentError();
};
