#include "server/console/WinIni.h"

#include "common/ProgramFolder.h"
#include "platform/ini/IniProfile.h"

namespace {

thread_local qint32 currentErrorNumber = 0;

} // namespace

void WinIni::FlushPrivateProfile(const QString &)
{
}

void WinIni::FlushProfile()
{
}

QString WinIni::GetPrivateProfileString(const QString &section, const std::optional<QString> &key,
                                        const QString &defaultValue, const QString &file)
{
    return IniProfile::getPrivateProfileString(section, key, defaultValue, file);
}

QString WinIni::GetProfileString(const QString &section, const std::optional<QString> &key,
                                 const QString &defaultValue)
{
    return GetPrivateProfileString(section, key, defaultValue, winIniPath());
}

bool WinIni::WritePrivateProfile(const QString &section, const std::optional<QString> &key,
                                 const std::optional<QString> &value, const QString &file)
{
    if (IniProfile::writePrivateProfileString(section, key, value, file))
        return true;
    currentErrorNumber = WriteFailed;
    return false;
}

bool WinIni::WriteProfile(const QString &section, const std::optional<QString> &key,
                          const std::optional<QString> &value)
{
    return WritePrivateProfile(section, key, value, winIniPath());
}

qint32 WinIni::errorNumber()
{
    return currentErrorNumber;
}

void WinIni::clearError()
{
    currentErrorNumber = 0;
}

QString WinIni::winIniPath()
{
    return programFilePath(QStringLiteral("win.ini"));
}
