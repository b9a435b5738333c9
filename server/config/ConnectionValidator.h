#pragma once

#include "server/config/ConnectionForm.h"
#include "server/config/ValidationResult.h"

#include <QList>
#include <QString>

#include <functional>

// The checks of the connection editor's OK, in their fixed order. Pure: the
// two database look-ups and the one question come in as functions.
class ConnectionValidator
{
public:
    struct PortUse {
        QString id;
        QString portName;
    };
    struct Lookups {
        // A live connection whose upper-cased NAME equals the trimmed, upper-cased name.
        std::function<bool(const QString &name)> nameInUse;
        // The live GSM connections' ids and ports, in the order read.
        std::function<QList<PortUse>()> gsmPorts;
        // A Yes/No question; true for Yes.
        std::function<bool(const QString &question)> ask;
    };

    static constexpr int MaxPhoneDelay = 32767;

    ConnectionValidator(const QString &accountId, const QString &loadedName, Lookups lookups);

    ValidationResult ValidateConnection(const ConnectionForm &form) const;
    ValidationResult ValidateGSM(const ConnectionForm &form) const;
    ValidationResult ValidateSMPP(const ConnectionForm &form) const;
    ValidationResult ValidateHTTPS(const ConnectionForm &form) const;

    // The send delay's checks, also run before a device test.
    static ValidationResult checkPhoneDelay(const QString &delay);
    static QString urlPattern();
    static QString phoneDelayText();
    static QString throttlingQuestion();

private:
    QString m_accountId;
    QString m_loadedName;
    Lookups m_lookups;
};
