#include "impexp/PreviewBuilder.h"

#include "common/DelimitedText.h"

namespace impexp {

Preview PreviewBuilder::build(const QStringList &lines, int startRow, QChar delimiter,
                              const std::function<void(int)> &afterLine)
{
    Preview preview;
    if (startRow < 1)
        return preview;
    if (startRow > lines.size()) {
        preview.pastEnd = true;
        return preview;
    }
    preview.columnCount = int(DelimitedText::fields(lines.at(startRow - 1), delimiter).size());
    for (int n = startRow; n <= lines.size(); ++n) {
        if (preview.columnCount > 0) {
            QStringList fields = DelimitedText::fields(lines.at(n - 1), delimiter);
            fields.resize(preview.columnCount);
            preview.rows.append({QStringLiteral("CN") + QString::number(n), fields});
        }
        if (afterLine)
            afterLine(n);
    }
    return preview;
}

QString PreviewBuilder::GetColumnValue(const PreviewRow &row, const ColumnMappingRows &mapping,
                                       const QString &fieldName)
{
    const QString wanted = fieldName.trimmed().toUpper();
    int column = -1;
    for (const ColumnMappingRow &entry : mapping) {
        if (entry.field.trimmed().toUpper() == wanted) {
            bool ok = false;
            column = entry.column.trimmed().toInt(&ok);
            if (!ok)
                column = -1;
            break;
        }
    }
    if (column < 0 || column >= row.fields.size())
        return QString();
    const QString value = row.fields.at(column);
    return value.size() > 50 ? value.trimmed().left(50) : value;
}

} // namespace impexp
