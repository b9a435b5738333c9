#pragma once

#include "common/ErrorRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The framed group of lines every component writes for a caught error. The
// labels live here only; writers add their own time stamps.
class ErrorBlock
{
public:
    enum class Variant {
        Utility,        // the utility's block: number, description, OS code, source
        WithDateTime,   // management program: an "Error Date/Time" line after the text
        WithoutSource,  // session log and workers: that line, and no source line
    };

    static inline const QString Rule = QString(50, u'*');
    static inline const QString Title = QStringLiteral("ERROR");
    static inline const QString NumberLabel = QStringLiteral("Error Number      : ");
    static inline const QString DescriptionLabel = QStringLiteral("Error Description : ");
    static inline const QString OsErrorLabel = QStringLiteral("Error DLLErrorNum : ");
    static inline const QString SourceLabel = QStringLiteral("Error Source      : ");
    static inline const QString DateTimeLabel = QStringLiteral("Error Date/Time   : ");

    // The block's lines in order. The text is its own line, untrimmed, left
    // out when it is empty or only blanks. The date line is "dd/MM/yyyy", two
    // blanks and "HH:mm:ss" of the given time.
    static QStringList lines(const ErrorRecord &error, const QString &text,
                             Variant variant = Variant::Utility,
                             const QDateTime &when = QDateTime::currentDateTime());
};
