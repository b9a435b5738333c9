#pragma once

#include <QString>
#include <QStringList>

namespace impexp {

// A source file of the import as text: its bytes decoded (UTF-8 with BOM or
// valid UTF-8, else Windows-1252) and split into physical lines at CR LF, LF
// or a lone CR. A line break at the very end starts no further line.
class ImportSource
{
public:
    // False when the file cannot be read; *error tells why.
    bool load(const QString &path, QString *error = nullptr);

    // The decoded text, for the raw preview.
    QString text() const { return m_text; }
    const QStringList &lines() const { return m_lines; }
    qint32 mLineCount() const { return qint32(m_lines.size()); }

private:
    QString m_text;
    QStringList m_lines;
};

} // namespace impexp
