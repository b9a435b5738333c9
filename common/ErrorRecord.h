#pragma once

#include <QString>
#include <QtGlobal>

#include <exception>
#include <string>

// The one error value of the system: what a trapped failure carries into an
// error block, and what a member that passes failures to its caller throws.
struct ErrorRecord {
    qint32 number = 0;
    QString description;
    qint32 lastOsError = 0; // errno or the driver's native code; 0 when none
    QString source;
};

// Thrown by members that pass their failure to the caller. Every Qt slot,
// timer handler and cross-thread call catches it at its own boundary.
class ErrorException : public std::exception
{
public:
    explicit ErrorException(ErrorRecord record)
        : m_record(std::move(record)), m_what(m_record.description.toStdString())
    {
    }
    ErrorException(qint32 number, const QString &description, const QString &source = {})
        : ErrorException(ErrorRecord{number, description, 0, source})
    {
    }

    const ErrorRecord &record() const noexcept { return m_record; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    ErrorRecord m_record;
    std::string m_what;
};

// The error being handled as a record; call it inside a catch block only.
// An exception of another kind gets `number` and `source`.
inline ErrorRecord currentErrorRecord(qint32 number, const QString &source)
{
    try {
        throw;
    } catch (const ErrorException &e) {
        return e.record();
    } catch (const std::exception &e) {
        return ErrorRecord{number, QString::fromLocal8Bit(e.what()), 0, source};
    } catch (...) {
        return ErrorRecord{number, QStringLiteral("Unknown error"), 0, source};
    }
}
