#pragma once

#include <QString>

// The caller identity every session object and the message processor demand
// of their callers. It tells components of this system apart from stray
// callers; it is not a secret.
inline constexpr char16_t CallerIdentity[] = u"QOVA:ORV-7261";
static_assert(std::size(CallerIdentity) - 1 == 13, "the caller identity has 13 characters");

inline QString callerIdentity()
{
    return QString::fromUtf16(CallerIdentity);
}

inline bool isCallerIdentity(const QString &candidate)
{
    return candidate == callerIdentity();
}
