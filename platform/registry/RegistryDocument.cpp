#include "platform/registry/RegistryDocument.h"

namespace {

const QString Header = QStringLiteral("REGEDIT4");
constexpr int MaxLineLength = 80;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

void skipBlanks(const QString &line, qsizetype &i)
{
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
}

// Reads a quoted text starting at line[i] == '"'; only \\ and \" are escapes,
// any other backslash stays as it is. Leaves i after the closing quote.
bool readQuoted(const QString &line, qsizetype &i, QString *out)
{
    if (i >= line.size() || line.at(i) != u'"')
        return false;
    ++i;
    QString text;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == u'"') {
            ++i;
            *out = text;
            return true;
        }
        if (c == u'\\' && i + 1 < line.size()
            && (line.at(i + 1) == u'\\' || line.at(i + 1) == u'"')) {
            text += line.at(i + 1);
            i += 2;
            continue;
        }
        text += c;
        ++i;
    }
    return false;
}

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

std::optional<QByteArray> parseHexBytes(QString list)
{
    list.remove(u' ');
    list.remove(u'\t');
    QByteArray bytes;
    if (list.isEmpty())
        return bytes;
    const QStringList parts = list.split(u',');
    for (qsizetype n = 0; n < parts.size(); ++n) {
        const QString &part = parts.at(n);
        if (part.isEmpty() && n == parts.size() - 1)
            break; // a trailing comma
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2 || byte > 0xff)
            return std::nullopt;
        bytes.append(char(byte));
    }
    return bytes;
}

// prefix followed by comma-separated bytes, wrapped as regedit wraps them:
// a trailing backslash and the next line indented by two blanks.
QString hexLines(const QString &prefix, const QByteArray &bytes)
{
    QString out;
    QString line = prefix;
    bool lineHasBytes = false;
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QString token = QStringLiteral("%1").arg(uint(uchar(bytes.at(n))), 2, 16, QChar(u'0'));
        if (n + 1 < bytes.size())
            token += u',';
        if (lineHasBytes && line.size() + token.size() > MaxLineLength - 2) {
            out += line + QStringLiteral("\\\n");
            line = QStringLiteral("  ");
        }
        line += token;
        lineHasBytes = true;
    }
    return out + line;
}

bool needsHexText(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

struct ParsedValue {
    QString name;
    RegistryValue value;
};

std::optional<ParsedValue> parseValueLine(const QString &line)
{
    ParsedValue parsed;
    qsizetype i = 0;
    skipBlanks(line, i);
    if (i < line.size() && line.at(i) == u'@') {
        ++i;
    } else if (!readQuoted(line, i, &parsed.name)) {
        return std::nullopt;
    }
    skipBlanks(line, i);
    if (i >= line.size() || line.at(i) != u'=')
        return std::nullopt;
    ++i;
    skipBlanks(line, i);
    const QString data = line.mid(i).trimmed();

    if (data.startsWith(u'"')) {
        qsizetype j = 0;
        QString text;
        if (!readQuoted(data, j, &text) || j != data.size())
            return std::nullopt;
        parsed.value = RegistryValue::fromString(text);
        return parsed;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6);
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+')
            || digits.startsWith(u'-'))
            return std::nullopt;
        parsed.value = RegistryValue::fromDWord(number);
        return parsed;
    }
    if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        const auto bytes = parseHexBytes(data.mid(4));
        if (!bytes)
            return std::nullopt;
        parsed.value = RegistryValue::fromBinary(*bytes);
        return parsed;
    }
    if (data.startsWith(QLatin1String("hex(1):"), Qt::CaseInsensitive)) {
        // A text with line breaks, which a quoted text cannot hold.
        auto bytes = parseHexBytes(data.mid(7));
        if (!bytes)
            return std::nullopt;
        if (bytes->endsWith('\0'))
            bytes->chop(1);
        parsed.value = RegistryValue::fromString(QString::fromUtf8(*bytes));
        return parsed;
    }
    return std::nullopt;
}

QString valueLine(const QString &name, const RegistryValue &value)
{
    const QString prefix = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + u'=';
    switch (value.type) {
    case RegistryValue::String:
        if (needsHexText(value.text))
            return hexLines(prefix + QStringLiteral("hex(1):"), value.text.toUtf8() + '\0');
        return prefix + quoted(value.text);
    case RegistryValue::DWord:
        return prefix + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QChar(u'0'));
    case RegistryValue::Binary:
        return hexLines(prefix + QStringLiteral("hex:"), value.bytes);
    }
    return prefix + QStringLiteral("\"\"");
}

bool isKeyHeader(const QString &trimmed)
{
    return trimmed.size() >= 2 && trimmed.startsWith(u'[') && trimmed.endsWith(u']')
           && !trimmed.startsWith(QLatin1String("[-"));
}

} // namespace

RegistryDocument RegistryDocument::parse(const QString &text)
{
    RegistryDocument doc;
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xfeff)))
        lines.first().remove(0, 1);

    bool headerSeen = false;
    Key *current = nullptr;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString logical = lines.at(n);
        QString raw = logical;
        const QString trimmed = logical.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!headerSeen) {
            headerSeen = true;
            if (trimmed == Header || trimmed.startsWith(QLatin1String("Windows Registry Editor")))
                continue;
        }
        if (isKeyHeader(trimmed)) {
            doc.m_keys.append(Key{normalizedKey(trimmed.mid(1, trimmed.size() - 2)), {}});
            current = &doc.m_keys.last();
            continue;
        }
        // Long hex values continue on the next line after a trailing backslash.
        if (!trimmed.startsWith(u';')) {
            while (logical.trimmed().endsWith(u'\\') && n + 1 < lines.size()) {
                logical = logical.trimmed();
                logical.chop(1);
                ++n;
                logical += lines.at(n).trimmed();
                raw += u'\n' + lines.at(n);
            }
        }
        Entry entry;
        if (const auto parsed = parseValueLine(logical); parsed && current) {
            entry.isValue = true;
            entry.name = parsed->name;
            entry.value = parsed->value;
        } else {
            entry.raw = raw;
        }
        if (current)
            current->entries.append(entry);
        else
            doc.m_preamble.append(raw);
    }
    return doc;
}

QString RegistryDocument::toText() const
{
    QString out = Header + QStringLiteral("\n\n");
    if (!m_preamble.isEmpty())
        out += m_preamble.join(u'\n') + QStringLiteral("\n\n");
    for (const Key &key : m_keys) {
        out += u'[' + key.path + QStringLiteral("]\n");
        for (const Entry &entry : key.entries)
            out += (entry.isValue ? valueLine(entry.name, entry.value) : entry.raw) + u'\n';
        out += u'\n';
    }
    return out;
}

std::optional<RegistryValue> RegistryDocument::value(const QString &key, const QString &name) const
{
    const QString path = normalizedKey(key);
    std::optional<RegistryValue> found;
    // Later definitions win, as when such a file is imported.
    for (const Key &k : m_keys) {
        if (!sameName(k.path, path))
            continue;
        for (const Entry &entry : k.entries) {
            if (entry.isValue && sameName(entry.name, name))
                found = entry.value;
        }
    }
    return found;
}

QStringList RegistryDocument::valueNames(const QString &key) const
{
    const QString path = normalizedKey(key);
    QStringList names;
    for (const Key &k : m_keys) {
        if (!sameName(k.path, path))
            continue;
        for (const Entry &entry : k.entries) {
            if (entry.isValue && !names.contains(entry.name, Qt::CaseInsensitive))
                names.append(entry.name);
        }
    }
    return names;
}

QStringList RegistryDocument::subKeys(const QString &key) const
{
    const QString path = normalizedKey(key);
    QStringList children;
    for (const Key &k : m_keys) {
        QString rest;
        if (path.isEmpty())
            rest = k.path;
        else if (isBelow(k.path, path))
            rest = k.path.mid(path.size() + 1);
        else
            continue;
        const QString child = rest.section(u'\\', 0, 0);
        if (!child.isEmpty() && !children.contains(child, Qt::CaseInsensitive))
            children.append(child);
    }
    return children;
}

bool RegistryDocument::keyExists(const QString &key) const
{
    const QString path = normalizedKey(key);
    if (path.isEmpty())
        return false;
    for (const Key &k : m_keys) {
        if (sameName(k.path, path) || isBelow(k.path, path))
            return true;
    }
    return false;
}

bool RegistryDocument::setValue(const QString &key, const QString &name, const RegistryValue &value)
{
    const QString path = normalizedKey(key);
    bool placed = false;
    for (Key &k : m_keys) {
        if (!sameName(k.path, path))
            continue;
        for (qsizetype n = 0; n < k.entries.size();) {
            Entry &entry = k.entries[n];
            if (entry.isValue && sameName(entry.name, name)) {
                if (!placed) {
                    entry.value = value;
                    placed = true;
                } else {
                    k.entries.removeAt(n);
                    continue;
                }
            }
            ++n;
        }
    }
    if (placed)
        return true;

    Entry entry;
    entry.isValue = true;
    entry.name = name;
    entry.value = value;
    for (Key &k : m_keys) {
        if (sameName(k.path, path)) {
            k.entries.append(entry);
            return true;
        }
    }
    m_keys.append(Key{path, {entry}});
    return true;
}

bool RegistryDocument::removeValue(const QString &key, const QString &name)
{
    const QString path = normalizedKey(key);
    bool removed = false;
    for (Key &k : m_keys) {
        if (!sameName(k.path, path))
            continue;
        removed |= k.entries.removeIf([&](const Entry &entry) {
            return entry.isValue && sameName(entry.name, name);
        }) > 0;
    }
    return removed;
}

bool RegistryDocument::removeKey(const QString &key)
{
    const QString path = normalizedKey(key);
    if (path.isEmpty())
        return false;
    return m_keys.removeIf([&](const Key &k) {
        return sameName(k.path, path) || isBelow(k.path, path);
    }) > 0;
}

QString RegistryDocument::normalizedKey(const QString &key)
{
    QString path = key.trimmed();
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path.trimmed();
}

bool RegistryDocument::sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool RegistryDocument::isBelow(const QString &path, const QString &ancestor)
{
    return path.size() > ancestor.size() + 1 && path.at(ancestor.size()) == u'\\'
           && QStringView(path).left(ancestor.size()).compare(ancestor, Qt::CaseInsensitive) == 0;
}
