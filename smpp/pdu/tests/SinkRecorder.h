#pragma once

#include "smpp/pdu/SessionErrorLog.h"

#include <QByteArray>
#include <QStringList>

#include <ostream>

// Readable failure output for the Qt types the tests compare.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << "hex " << b.toHex().toStdString(); }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

// Installs a session error sink on the test's thread that keeps the texts.
class SinkRecorder
{
public:
    SinkRecorder()
    {
        setSessionErrorSink([this](const QString &text, const ErrorRecord &) { texts << text; });
    }
    ~SinkRecorder() { setSessionErrorSink({}); }
    SinkRecorder(const SinkRecorder &) = delete;
    SinkRecorder &operator=(const SinkRecorder &) = delete;

    QStringList texts;
};
