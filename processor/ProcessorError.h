#pragma once

#include "common/ErrorRecord.h"

#include <QString>

#include <exception>

namespace QOVAMessageProcessor {

// The errors the processor raises inside a routine and traps at its edge.
namespace ProcessorError {
inline constexpr qint32 DatabaseError = qint32(0x80004005);
inline constexpr qint32 InvalidUseOfNull = 94;
inline constexpr qint32 TypeMismatch = 13;
inline constexpr qint32 Overflow = 6;
inline constexpr qint32 Other = 5;
inline constexpr auto Source = "QOVAMessageProcessor";

[[noreturn]] inline void raise(qint32 number, const QString &description)
{
    throw ErrorException(number, description, QString::fromLatin1(Source));
}

// The error being handled; call it inside a catch block only.
inline ErrorRecord current()
{
    try {
        throw;
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{Other, QString::fromLocal8Bit(e.what()), 0, QString::fromLatin1(Source)};
    } catch (...) {
        return ErrorRecord{Other, QStringLiteral("Unknown error"), 0, QString::fromLatin1(Source)};
    }
}
} // namespace ProcessorError

} // namespace QOVAMessageProcessor
