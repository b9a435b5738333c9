#pragma once

#include "platform/registry/RegistryFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The parsed contents of one REGEDIT4 file. Keys and value names compare
// case-insensitively and keep the case they were written with. Lines that are
// not understood (comments, deletion markers, other hex(n) types) are kept
// in their key and written back unchanged.
class RegistryDocument
{
public:
    static RegistryDocument parse(const QString &text);
    QString toText() const;

    std::optional<RegistryValue> value(const QString &key, const QString &name) const;
    QStringList valueNames(const QString &key) const;
    QStringList subKeys(const QString &key) const;
    bool keyExists(const QString &key) const;

    // Each returns true when the document changed.
    bool setValue(const QString &key, const QString &name, const RegistryValue &value);
    bool removeValue(const QString &key, const QString &name);
    bool removeKey(const QString &key);

    // Trims blanks and backslashes at both ends: "A\B\" and "A\B" are one key.
    static QString normalizedKey(const QString &key);

private:
    struct Entry {
        bool isValue = false;
        QString name;        // value entries
        RegistryValue value; // value entries
        QString raw;         // other lines, as written (continuations included)
    };
    struct Key {
        QString path;
        QList<Entry> entries;
    };

    static bool sameName(const QString &a, const QString &b);
    static bool isBelow(const QString &path, const QString &ancestor);

    QStringList m_preamble; // unknown lines before the first key
    QList<Key> m_keys;
};
