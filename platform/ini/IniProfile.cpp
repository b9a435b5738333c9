#include "platform/ini/IniProfile.h"

#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

struct IniProfile::Line {
    enum Kind { Other, Section, Comment, Entry };
    Kind kind = Other;
    QString name;
    QString value;
};

namespace {

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const QString &path, QString *text, QString *error)
{
    // Open first and ask about existence only when that failed, so that a
    // file being replaced at that moment never reads as missing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return ReadResult::Missing;
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return ReadResult::Failed;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return ReadResult::Failed;
    }
    *text = TextFile::decode(bytes);
    return ReadResult::Ok;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The profile functions drop one pair of matching quotes around a value, so
// that a value can keep blanks at its ends.
QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString withoutTrailingBlanks(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// At most length characters, never half of a surrogate pair.
QString cut(const QString &text, qsizetype length)
{
    if (length <= 0)
        return QString();
    if (text.size() <= length)
        return text;
    QString result = text.left(length);
    if (result.back().isHighSurrogate())
        result.chop(1);
    return result;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniProfile::Line IniProfile::classify(const QString &line)
{
    Line result;
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return result;
    if (trimmed.startsWith(u';')) {
        result.kind = Line::Comment;
        return result;
    }
    if (trimmed.startsWith(u'[')) {
        const qsizetype end = trimmed.indexOf(u']');
        result.kind = Line::Section;
        result.name = (end < 0 ? trimmed.mid(1) : trimmed.mid(1, end - 1)).trimmed();
        return result;
    }
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return result;
    result.kind = Line::Entry;
    result.name = trimmed.left(equals).trimmed();
    result.value = trimmed.mid(equals + 1).trimmed();
    return result;
}

IniProfile IniProfile::fromText(const QString &text)
{
    IniProfile profile;
    if (text.isEmpty())
        return profile;
    profile.m_lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        profile.m_lines.removeLast();
    for (QString &line : profile.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!profile.m_lines.isEmpty() && profile.m_lines.first().startsWith(QChar(0xfeff)))
        profile.m_lines.first().remove(0, 1);
    return profile;
}

IniProfile IniProfile::fromFile(const QString &path)
{
    QString text;
    if (readFile(path, &text, nullptr) != ReadResult::Ok)
        return IniProfile();
    return fromText(text);
}

qsizetype IniProfile::sectionStart(const QString &section) const
{
    const QString name = section.trimmed();
    for (qsizetype n = 0; n < m_lines.size(); ++n) {
        const Line line = classify(m_lines.at(n));
        if (line.kind == Line::Section && sameName(line.name, name))
            return n;
    }
    return -1;
}

qsizetype IniProfile::sectionEnd(qsizetype start) const
{
    qsizetype n = start + 1;
    while (n < m_lines.size() && classify(m_lines.at(n)).kind != Line::Section)
        ++n;
    return n;
}

std::optional<QString> IniProfile::find(const QString &section, const QString &key) const
{
    const qsizetype start = sectionStart(section);
    if (start < 0)
        return std::nullopt;
    const QString name = key.trimmed();
    const qsizetype end = sectionEnd(start);
    for (qsizetype n = start + 1; n < end; ++n) {
        const Line line = classify(m_lines.at(n));
        if (line.kind == Line::Entry && sameName(line.name, name))
            return unquoted(line.value);
    }
    return std::nullopt;
}

QString IniProfile::value(const QString &section, const QString &key,
                          const QString &defaultValue) const
{
    return find(section, key).value_or(defaultValue);
}

QStringList IniProfile::keys(const QString &section) const
{
    QStringList names;
    const qsizetype start = sectionStart(section);
    if (start < 0)
        return names;
    const qsizetype end = sectionEnd(start);
    for (qsizetype n = start + 1; n < end; ++n) {
        const Line line = classify(m_lines.at(n));
        if (line.kind == Line::Entry && !line.name.isEmpty()
            && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    }
    return names;
}

bool IniProfile::hasSection(const QString &section) const
{
    return sectionStart(section) >= 0;
}

QString IniProfile::profileString(const QString &section, const std::optional<QString> &key,
                                  const QString &defaultValue, int bufferSize) const
{
    if (key) {
        const int size = bufferSize > 0 ? bufferSize : ValueBufferSize;
        const auto found = find(section, *key);
        return cut(found ? *found : withoutTrailingBlanks(defaultValue), size - 1);
    }
    const int size = bufferSize > 0 ? bufferSize : KeyListBufferSize;
    const QStringList names = keys(section);
    if (names.isEmpty())
        return cut(withoutTrailingBlanks(defaultValue), size - 1);
    QString list;
    for (const QString &name : names)
        list += name + QChar(u'\0');
    // The list and its final extra NUL must fit; otherwise the last name is
    // cut and two NULs end the buffer.
    if (list.size() + 1 <= size)
        return list;
    return cut(list, size - 2);
}

bool IniProfile::write(const QString &section, const std::optional<QString> &key,
                       const std::optional<QString> &value)
{
    if (hasLineBreak(section) || section.contains(u']'))
        return false;
    if (!key) {
        removeSection(section);
        return true;
    }
    if (!value) {
        removeKey(section, *key);
        return true;
    }
    return setValue(section, *key, *value);
}

bool IniProfile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString name = key.trimmed();
    if (hasLineBreak(section) || section.contains(u']') || hasLineBreak(key)
        || key.contains(u'=') || name.startsWith(u'[') || name.startsWith(u';')
        || hasLineBreak(value))
        return false;

    const qsizetype start = sectionStart(section);
    if (start < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section.trimmed() + u']');
        m_lines.append(name + u'=' + value);
        return true;
    }
    const qsizetype end = sectionEnd(start);
    for (qsizetype n = start + 1; n < end; ++n) {
        const Line line = classify(m_lines.at(n));
        if (line.kind == Line::Entry && sameName(line.name, name)) {
            m_lines[n] = line.name + u'=' + value;
            return true;
        }
    }
    // After the section's last line that is not blank.
    qsizetype at = end;
    while (at - 1 > start && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, name + u'=' + value);
    return true;
}

void IniProfile::removeKey(const QString &section, const QString &key)
{
    const qsizetype start = sectionStart(section);
    if (start < 0)
        return;
    const QString name = key.trimmed();
    // Every copy in the section goes, so that no later one comes to light.
    for (qsizetype n = sectionEnd(start) - 1; n > start; --n) {
        const Line line = classify(m_lines.at(n));
        if (line.kind == Line::Entry && sameName(line.name, name))
            m_lines.removeAt(n);
    }
}

void IniProfile::removeSection(const QString &section)
{
    for (qsizetype start = sectionStart(section); start >= 0; start = sectionStart(section))
        m_lines.remove(start, sectionEnd(start) - start);
}

QString IniProfile::text() const
{
    if (m_lines.isEmpty())
        return QString();
    return m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool IniProfile::save(const QString &path, QString *errorString) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorString)
            *errorString = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(text().toUtf8());
    if (!file.commit()) {
        if (errorString)
            *errorString = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString IniProfile::getPrivateProfileString(const QString &section,
                                            const std::optional<QString> &key,
                                            const QString &defaultValue, const QString &path,
                                            int bufferSize)
{
    return fromFile(path).profileString(section, key, defaultValue, bufferSize);
}

bool IniProfile::writePrivateProfileString(const QString &section,
                                           const std::optional<QString> &key,
                                           const std::optional<QString> &value,
                                           const QString &path, QString *errorString)
{
    QString text;
    const ReadResult read = readFile(path, &text, errorString);
    // A file that exists but cannot be read is never replaced.
    if (read == ReadResult::Failed)
        return false;
    IniProfile profile = fromText(text);
    if (!profile.write(section, key, value)) {
        if (errorString)
            *errorString = QStringLiteral("The name or value cannot be written to an INI file");
        return false;
    }
    if (read == ReadResult::Missing && profile.m_lines.isEmpty())
        return true; // removing from a missing file leaves no file
    return profile.save(path, errorString);
}

QString IniProfile::writeProfileText(const QString &text, const QString &section,
                                     const std::optional<QString> &key,
                                     const std::optional<QString> &value, bool *ok)
{
    IniProfile profile = fromText(text);
    const bool written = profile.write(section, key, value);
    if (ok)
        *ok = written;
    return written ? profile.text() : text;
}
