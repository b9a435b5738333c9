#include "util/ErrorBlock.h"

#include "util/TextReaders.h"

QStringList ErrorBlock::lines(const ErrorRecord &error, const QString &text, Variant variant,
                              const QDateTime &when)
{
    QStringList out{Rule, Title, Rule};
    if (!TextReaders::trimBlanks(text).isEmpty())
        out << text;
    if (variant != Variant::Utility) {
        out << DateTimeLabel + when.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ")
                + when.toString(QStringLiteral("HH:mm:ss"));
    }
    out << NumberLabel + QString::number(error.number)
        << DescriptionLabel + error.description
        << OsErrorLabel + QString::number(error.lastOsError);
    if (variant != Variant::WithoutSource)
        out << SourceLabel + error.source;
    out << Rule;
    return out;
}
