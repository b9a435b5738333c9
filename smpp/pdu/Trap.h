#pragma once

// Failure trapping shared by the PDU classes (library-internal).

#include "common/ErrorRecord.h"
#include "smpp/pdu/SessionErrorLog.h"

#include <QString>

#include <exception>

namespace SmppTrap {

// Thrown where a part has already written its own error block: the caller
// reports the failure without a second block.
struct AlreadyReported {};

inline void report(const QString &sub, const ErrorRecord &error)
{
    LogSessionError(QStringLiteral("Error occured. Sub: ") + sub + QStringLiteral("()"), error);
}

// Runs fn; a failure writes the error block "Error occured. Sub: <sub>()"
// and gives fallback. ok, when given, tells which of the two happened.
template <typename R, typename Fn>
R run(const QString &sub, R fallback, Fn &&fn, bool *ok = nullptr)
{
    try {
        R result = fn();
        if (ok)
            *ok = true;
        return result;
    } catch (const AlreadyReported &) {
    } catch (const ErrorException &e) {
        report(sub, e.record());
    } catch (const std::exception &e) {
        report(sub, ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, {}});
    }
    if (ok)
        *ok = false;
    return fallback;
}

[[noreturn]] inline void fail(int32_t number, const QString &description)
{
    throw ErrorException(number, description);
}

} // namespace SmppTrap
