#pragma once

// Failure trapping of the library's members (library-internal): a member's
// failure writes the error block "Error occured. Sub: <name>()" and the
// member returns its neutral result.

#include "common/ErrorRecord.h"
#include "modem/ModemLog.h"

#include <QString>

#include <exception>

namespace ModemTrap {

inline void report(const char *sub, const ErrorRecord &error)
{
    ModemLog::LogSessionError(QStringLiteral("Error occured. Sub: ") + QLatin1String(sub) + QStringLiteral("()"),
                              error);
}

template <typename R, typename Fn>
R run(const char *sub, R fallback, Fn &&fn, bool *ok = nullptr)
{
    try {
        R result = fn();
        if (ok)
            *ok = true;
        return result;
    } catch (const ErrorException &e) {
        report(sub, e.record());
    } catch (const std::exception &e) {
        report(sub, ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, {}});
    } catch (...) {
        report(sub, ErrorRecord{5, QStringLiteral("Invalid procedure call or argument"), 0, {}});
    }
    if (ok)
        *ok = false;
    return fallback;
}

[[noreturn]] inline void fail(qint32 number, const QString &description)
{
    throw ErrorException(number, description);
}

} // namespace ModemTrap
