#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// An INI text with the semantics of the Windows profile functions: section
// and key names compare without regard to case, the first matching section
// and the first matching key in it win, blanks around names and values are
// trimmed, a value in matching single or double quotes loses them, and lines
// starting with ";" are comments. Nothing else is unescaped. Every line the
// reader does not use is kept as it is when the text is written back; written
// lines end in CR LF.
//
// A profile is parsed from text in memory (job settings never go through a
// file) or from a file, read as UTF-8 when it has a BOM or is valid UTF-8 and
// as Windows-1252 otherwise. Files are saved as UTF-8.
class IniProfile
{
public:
    // Buffer sizes of the profile functions' callers, terminating NUL included.
    static constexpr int ValueBufferSize = 1024;
    static constexpr int KeyListBufferSize = 4096;

    IniProfile() = default;
    static IniProfile fromText(const QString &text);
    // A missing or unreadable file gives an empty profile.
    static IniProfile fromFile(const QString &path);

    // The value of the key, trimmed and unquoted, uncut; nullopt when the
    // section or key is missing.
    std::optional<QString> find(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    // Key names of the first matching section, each once, in file order.
    QStringList keys(const QString &section) const;
    bool hasSection(const QString &section) const;

    // GetPrivateProfileString: with a key, its value or the default, cut to
    // bufferSize - 1 characters; without a key (nullopt), the section's key
    // names each followed by a NUL, the last name cut when they do not fit
    // (bufferSize - 2 characters then), or the default when there are none.
    // The default loses its trailing blanks. bufferSize 0 takes
    // ValueBufferSize or KeyListBufferSize.
    QString profileString(const QString &section, const std::optional<QString> &key,
                          const QString &defaultValue, int bufferSize = 0) const;

    // WritePrivateProfileString: key and value set the key (creating section
    // and key), a nullopt value removes the key, a nullopt key removes the
    // section. False, with nothing changed, for names or values the format
    // cannot hold (line breaks, "=" in a key, "]" in a section name).
    bool write(const QString &section, const std::optional<QString> &key,
               const std::optional<QString> &value);
    bool setValue(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // The text with CR LF line ends.
    QString text() const;
    // Replaces the file atomically (temporary file and rename). False when it
    // could not be written; *errorString says why.
    bool save(const QString &path, QString *errorString = nullptr) const;

    // One call on a file, as the profile functions are used.
    static QString getPrivateProfileString(const QString &section,
                                           const std::optional<QString> &key,
                                           const QString &defaultValue, const QString &path,
                                           int bufferSize = 0);
    static bool writePrivateProfileString(const QString &section,
                                          const std::optional<QString> &key,
                                          const std::optional<QString> &value,
                                          const QString &path, QString *errorString = nullptr);
    // The same write on a text in memory: the new text, or the text unchanged
    // with *ok false when the write was refused.
    static QString writeProfileText(const QString &text, const QString &section,
                                    const std::optional<QString> &key,
                                    const std::optional<QString> &value, bool *ok = nullptr);

private:
    struct Line;
    static Line classify(const QString &line);
    // Index of the header of the first matching section, or -1.
    qsizetype sectionStart(const QString &section) const;
    // One past the last line of the section whose header is at start.
    qsizetype sectionEnd(qsizetype start) const;

    QStringList m_lines;
};
