#pragma once

#include "report/ReportProgram.h"

#include "common/ErrorRecord.h"

#include <exception>

// The catch-all of the report's handlers: an error ends the handler, is
// written as an error block with the handler's text and shown; the window
// stays usable.
template <typename F> void guardedCall(const ReportProgram &program, const QString &text, F handler)
{
    try {
        handler();
    } catch (const ErrorException &e) {
        program.gUtility.LogError(program.gLogFile, e.record(), text, true);
    } catch (const std::exception &e) {
        program.gUtility.LogError(program.gLogFile, ErrorRecord{ -1, QString::fromLocal8Bit(e.what()), 0, {} }, text,
                                  true);
    } catch (...) {
        program.gUtility.LogError(program.gLogFile, ErrorRecord{ -1, QStringLiteral("Unknown error"), 0, {} }, text,
                                  true);
    }
}
