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

inline const QString &subName(const QString &sub) { return sub; }
// A name built only when a failure is reported.
template <typename Build>
QString subName(const Build &build) { return build(); }

// Runs fn; a failure writes the error block "Error occured. Sub: <sub>()"
// and gives fallback. ok, when given, tells which of the two happened.
// sub is the name, or a callable that builds it.
template <typename Sub, typename R, typename Fn>
R run(const Sub &sub, R fallback, Fn &&fn, bool *ok = nullptr)
{
    try {
        R result = fn();
        if (ok)
            *ok = true;
        return result;
    } catch (const AlreadyReported &) {
    } catch (const ErrorException &e) {
        report(subName(sub), e.record());
    } catch (const std::exception &e) {
        report(subName(sub), ErrorRecord{5, QString::fromLocal8Bit(e.what()), 0, {}});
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
