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

    // UTF-8 when the bytes start with a BOM or are valid UTF-8, else Windows-1252.
    static QString decode(const QByteArray &bytes);
    // Lines ended by CR LF, LF or a lone CR; a final line end opens no line.
    static QStringList splitLines(const QString &text);
};
