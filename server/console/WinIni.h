#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Profile-string calls on a named INI file or on win.ini (win.ini in the
// program folder), one call each, with the buffers of the profile functions:
// a value comes back cut to 1023 characters, a section's key list (a null
// key) as the names each followed by a NUL, cut at 4096. A null key or value
// on a write removes the section or the key. Holds no state.
class WinIni
{
public:
    // The error number of a failed write.
    static constexpr qint32 WriteFailed = 32767;

    // Writes are not cached, so there is nothing to write back.
    void FlushPrivateProfile(const QString &file);
    void FlushProfile();

    QString GetPrivateProfileString(const QString &section, const std::optional<QString> &key,
                                    const QString &defaultValue, const QString &file);
    QString GetProfileString(const QString &section, const std::optional<QString> &key,
                             const QString &defaultValue);

    // A failure sets the calling thread's error number to WriteFailed and gives
    // false; it raises nothing. Success leaves the error number as it was.
    bool WritePrivateProfile(const QString &section, const std::optional<QString> &key,
                             const std::optional<QString> &value, const QString &file);
    bool WriteProfile(const QString &section, const std::optional<QString> &key,
                      const std::optional<QString> &value);

    // The calling thread's error number: a caller that needs to know clears it
    // before a write and reads it afterwards.
    static qint32 errorNumber();
    static void clearError();

    static QString winIniPath();
};
