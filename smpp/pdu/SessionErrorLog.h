#pragma once

#include "common/ErrorRecord.h"

#include <QString>

#include <functional>

// Where the library's classes report the failures they trap. The session
// connects the sink of its thread to the session log's error block writer;
// without a sink the report is dropped, as with session logging off.
using SessionErrorSink = std::function<void(const QString &text, const ErrorRecord &error)>;

// Installs the sink of the calling thread (an empty function removes it).
void setSessionErrorSink(SessionErrorSink sink);

// Writes the error block for a trapped failure through the thread's sink.
void LogSessionError(const QString &text, const ErrorRecord &error);
