#pragma once

#include "common/ErrorRecord.h"
#include "util/clsUtility.h"

#include <QString>

class CTimeout;

// What one job's objects share: its utility object, its log and the sending
// defaults of its connection. One per CJob, on the job's thread.
class JobContext
{
public:
    JobContext();

    // The general log "QOVA.log" of the program folder until the job's own
    // log is known.
    QString JobLogFile;
    QString DefaultSourceAddr;
    QString DefaultDestAddrTon = QStringLiteral("0");
    QString DefaultDestAddrNpi = QStringLiteral("0");

    // One time-stamped line of the job's log, rotated.
    void log(const QString &message) const;
    // The error block with its text, without a message box, rotated.
    void logError(const ErrorRecord &error, const QString &text) const;

    // Arms the poll timer with the job's "every" text, rounded half to even.
    // Throws ErrorException (13) when it is not a number or below 1 second.
    void armPollTimer(CTimeout &timer, const QString &every, const QString &source) const;

    // Runs work; a failure it raises becomes the error block with text.
    // False when it failed.
    template <class Work>
    bool trapped(const QString &text, const QString &source, Work &&work) const
    {
        try {
            work();
            return true;
        } catch (const ErrorException &e) {
            logError(e.record(), text);
        } catch (...) {
            logError(ErrorRecord{-1, QStringLiteral("Unexpected error"), 0, source}, text);
        }
        return false;
    }

    const clsUtility &utility() const { return m_utility; }

private:
    clsUtility m_utility;
};
