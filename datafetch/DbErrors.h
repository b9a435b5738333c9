#pragma once

#include "common/ErrorRecord.h"

#include <QString>

// Database failures as error records: the number ADO gives an unspecified
// provider error, the driver's text (passwords already masked by QovaDb).
namespace DbErrors {
inline constexpr qint32 ProviderError = qint32(0x80004005);

inline ErrorRecord record(const QString &description)
{
    return ErrorRecord{ProviderError, description, 0, QStringLiteral("QovaDb")};
}
} // namespace DbErrors
