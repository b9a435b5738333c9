#include "templates/TemplateText.h"

namespace templates::TemplateText {

QString fromStored(const QString &storedText)
{
    QString text = storedText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString toStored(const QString &editorText)
{
    QString text = fromStored(editorText);
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

int storedLength(const QString &editorText)
{
    return int(editorText.size() + editorText.count(u'\n'));
}

QString capped(const QString &editorText, int maxLength)
{
    int length = 0;
    for (qsizetype i = 0; i < editorText.size(); ++i) {
        length += editorText.at(i) == u'\n' ? 2 : 1;
        if (length > maxLength) {
            // keep a surrogate pair whole
            qsizetype end = i;
            if (end > 0 && editorText.at(end).isLowSurrogate() && editorText.at(end - 1).isHighSurrogate())
                --end;
            return editorText.left(end);
        }
    }
    return editorText;
}

QString countLabel(int length, bool typing)
{
    return (typing ? QStringLiteral("( ") : QStringLiteral("(")) + QString::number(length) + QStringLiteral(" Chars.)");
}

} // namespace templates::TemplateText
