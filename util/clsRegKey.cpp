#include "util/clsRegKey.h"

#include "common/Windows1252.h"
#include "platform/registry/RegistryFile.h"
#include "util/HexForm.h"

#include <QStringList>

clsRegKey::clsRegKey(const QString &keyName)
    : m_part4(keyName)
{
}

QString clsRegKey::keyPath() const
{
    QStringList parts{m_rootKey};
    for (const QString &part : {m_part1, m_part2, m_part3, m_part4}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u'\\');
}

QString clsRegKey::ReadEntry(const QString &StrEntry, const QString &strDefault, bool InHex) const
{
    try {
        const RegistryFile file;
        const std::optional<RegistryValue> value = file.value(keyPath(), StrEntry);
        if (!value)
            return strDefault;
        QString text;
        switch (value->type) {
        case RegistryValue::String:
            text = value->text;
            if (text.endsWith(QChar(u'\0')))
                text.chop(1);
            break;
        case RegistryValue::Binary:
            text = Windows1252::toUnicode(value->bytes);
            break;
        case RegistryValue::DWord:
            text = QString::number(static_cast<qint32>(value->dword));
            break;
        default:
            return strDefault;
        }
        if (text.isEmpty())
            return strDefault;
        if (!InHex)
            return text;
        return HexForm::decode(text).value_or(QString());
    } catch (...) {
        return QString();
    }
}

bool clsRegKey::WriteEntry(const QString &StrEntry, const QString &strValue, bool InHex) const
{
    try {
        RegistryFile file;
        const QString stored = InHex ? HexForm::encode(strValue) : strValue;
        return file.setValue(keyPath(), StrEntry, RegistryValue::fromString(stored));
    } catch (...) {
        return false;
    }
}
