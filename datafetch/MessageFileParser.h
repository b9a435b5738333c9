#pragma once

#include "common/ErrorRecord.h"
#include "datafetch/QueueRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The message file format of text-file jobs: one message per file, "key=value"
// lines with continuation lines for the text. Pure: the file's bytes, name
// and creation time in; the row to queue, a rejection or an error out.
class MessageFileParser
{
public:
    struct Defaults {
        QString sourceAddr;
        QString destAddrTon;
        QString destAddrNpi;
    };

    struct Outcome {
        enum class Kind { Accepted, Rejected, Error };
        Kind kind = Kind::Error;
        QString logLine;   // Rejected: "Message Rejected (" name reason
        ErrorRecord error; // Error
        QueueRow row;      // Accepted
    };

    static Outcome parse(const QByteArray &bytes, const QString &fileName, const QDateTime &created,
                         const Defaults &defaults);
};
