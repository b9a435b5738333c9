#include "common/DelimitedText.h"

namespace DelimitedText {

namespace {

constexpr QChar Quote = u'"';

// A field cut at a delimiter without regard to quotes, as the unprotected
// reading gives it.
QString stripped(QString field)
{
    if (field.trimmed().isEmpty() || field.front() != Quote)
        return field;
    field.chop(1);
    if (!field.trimmed().isEmpty())
        field.remove(0, 1);
    return field;
}

// The quoted field that starts at `pos` (on its opening quote). Sets `pos`
// past the field's end; false when the quote is not closed on this line.
bool readQuoted(const QString &line, QChar delimiter, qsizetype &pos, QString &field)
{
    field.clear();
    qsizetype i = pos + 1;
    for (;;) {
        if (i >= line.size())
            return false;
        const QChar c = line.at(i);
        if (c != Quote) {
            field += c;
            ++i;
        } else if (i + 1 < line.size() && line.at(i + 1) == Quote) {
            field += Quote;
            i += 2;
        } else {
            ++i;
            break;
        }
    }
    const qsizetype end = line.indexOf(delimiter, i);
    field += line.mid(i, end < 0 ? -1 : end - i);
    pos = end < 0 ? line.size() : end;
    return true;
}

} // namespace

QStringList fields(const QString &line, QChar delimiter)
{
    QStringList out;
    if (line.isEmpty())
        return out;
    qsizetype pos = 0;
    for (;;) {
        QString field;
        if (pos < line.size() && line.at(pos) == Quote) {
            if (!readQuoted(line, delimiter, pos, field)) {
                for (const QString &rest : line.mid(pos).split(delimiter))
                    out << stripped(rest);
                return out;
            }
        } else {
            const qsizetype end = line.indexOf(delimiter, pos);
            field = line.mid(pos, end < 0 ? -1 : end - pos);
            pos = end < 0 ? line.size() : end;
        }
        out << field;
        if (pos >= line.size())
            return out;
        ++pos; // past the delimiter
        if (pos == line.size()) {
            out << QString();
            return out;
        }
    }
}

QString join(const QStringList &values, QChar delimiter, Quoting quoting)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const QString &value : values) {
        const bool quoted = quoting == Quoting::NonEmpty
            ? !value.isEmpty()
            : value.contains(delimiter) || value.contains(Quote) || value.contains(u'\r') || value.contains(u'\n');
        if (!quoted) {
            parts << value;
            continue;
        }
        QString doubled = value;
        doubled.replace(Quote, QStringLiteral("\"\""));
        parts << Quote + doubled + Quote;
    }
    return parts.join(delimiter);
}

} // namespace DelimitedText
