#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// One value of the registry file.
struct RegistryValue {
    enum Type { String, DWord, Binary };

    Type type = String;
    QString text;      // String
    quint32 dword = 0; // DWord
    QByteArray bytes;  // Binary

    static RegistryValue fromString(const QString &text);
    static RegistryValue fromDWord(quint32 value);
    static RegistryValue fromBinary(const QByteArray &bytes);
};

// The machine-wide settings file in the REGEDIT4 text format, standing in for
// the Windows registry. Keys are full paths such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\TKV\ORVANTE KVS", matched case-insensitively
// like registry keys; value names likewise. Every read parses the file afresh;
// every write replaces it atomically (temporary file and rename, mode 0600)
// under an advisory lock, so concurrent readers see the old or the new file,
// never a torn one. Text is stored as UTF-8 (a hand-edited file that is not
// valid UTF-8 reads as Windows-1252); a text with line breaks is stored as
// hex(1) UTF-8 bytes, since a quoted text cannot hold one. Lines the parser
// does not understand are kept in their key when the file is rewritten.
// One object is used by one thread at a time (errorString() is per object);
// separate objects on the same path may be used from any threads at once.
class RegistryFile
{
public:
    // QOVA_REGISTRY when set, else /etc/qova/registry.reg.
    static QString defaultPath();

    explicit RegistryFile(const QString &path = defaultPath());

    QString path() const { return m_path; }

    // Missing file, key or value: std::nullopt.
    std::optional<RegistryValue> value(const QString &key, const QString &name) const;
    QStringList valueNames(const QString &key) const;
    QStringList subKeys(const QString &key) const; // direct children, their last path element
    bool keyExists(const QString &key) const;

    // Creates the file, folder and key as needed. False when the file could
    // not be written; errorString() says why.
    bool setValue(const QString &key, const QString &name, const RegistryValue &value);
    // Removing what is not there succeeds and leaves the file untouched.
    bool removeValue(const QString &key, const QString &name);
    bool removeKey(const QString &key); // the key and everything under it

    QString errorString() const { return m_error; }

private:
    QString m_path;
    mutable QString m_error;
};
