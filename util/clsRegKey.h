#pragma once

#include <QString>

// One key of the system's registry settings, below
// HKEY_LOCAL_MACHINE\SOFTWARE. The registry file is read afresh at every call.
class clsRegKey
{
public:
    QString keyPath() const; // the non-empty path parts joined by "\"

    // The value as text: REG_SZ as stored, REG_BINARY one Windows-1252
    // character per byte, REG_DWORD as signed decimal. A missing key or value,
    // no bytes, or the empty text give strDefault unchanged (never decoded).
    // Otherwise decoded from the hex form when InHex; a value that is not a
    // valid hex form gives the empty text. Never throws.
    QString ReadEntry(const QString &StrEntry, const QString &strDefault, bool InHex) const;

    // Writes the value as REG_SZ, in hex form when InHex. False when the
    // registry file could not be written.
    bool WriteEntry(const QString &StrEntry, const QString &strValue, bool InHex) const;

protected:
    explicit clsRegKey(const QString &keyName);
    ~clsRegKey() = default;

private:
    QString m_rootKey = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString m_part1 = QStringLiteral("SOFTWARE");
    QString m_part2;
    QString m_part3;
    QString m_part4;
};
