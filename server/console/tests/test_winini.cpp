#include "server/console/WinIni.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const QString Fixture = QStringLiteral(
    "[POLLFREQUENCY]\r\n"
    "every=10\r\n"
    "unit=seconds\r\n"
    "[LONG]\r\n"
    "text=%1\r\n"
    "[OTHER]\r\n"
    "keep=yes\r\n");

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

const std::optional<QString> Null;

} // namespace

TEST(WinIni, ProfileCallsTable)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath(QStringLiteral("Settings.ini"));
    const QString unwritable = tmp.filePath(QStringLiteral("no folder/Settings.ini"));
    const QString long1500(1500, u'v');

    // Each call runs on a fresh copy of the fixture; the result is the value
    // read, or the state of the file after a write, with the error number.
    struct Case {
        const char *label;
        std::function<QString(WinIni &)> call;
        QString expected;
        qint32 errorNumber;
    };
    WinIni ini;
    auto read = [&](const QString &section) {
        return ini.GetPrivateProfileString(section, QStringLiteral("every"), QStringLiteral("d"), file)
            + u'|' + ini.GetPrivateProfileString(QStringLiteral("POLLFREQUENCY"), QStringLiteral("unit"), QString(), file)
            + u'|' + ini.GetPrivateProfileString(QStringLiteral("OTHER"), QStringLiteral("keep"), QString(), file);
    };
    const Case cases[] = {
        {"a value", [&](WinIni &w) { return w.GetPrivateProfileString(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"), QString(), file); },
         QStringLiteral("10"), 0},
        {"a missing key, empty default", [&](WinIni &w) { return w.GetPrivateProfileString(QStringLiteral("POLLFREQUENCY"), QStringLiteral("nokey"), QString(), file); },
         QString(), 0},
        {"a missing file gives the default", [&](WinIni &w) { return w.GetPrivateProfileString(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"), QStringLiteral("5"), unwritable); },
         QStringLiteral("5"), 0},
        {"1500 characters read back as 1023", [&](WinIni &w) { return w.GetPrivateProfileString(QStringLiteral("LONG"), QStringLiteral("text"), QString(), file); },
         long1500.left(1023), 0},
        {"a null key lists the keys", [&](WinIni &w) { return w.GetPrivateProfileString(QStringLiteral("POLLFREQUENCY"), Null, QString(), file); },
         QStringLiteral("every") + QChar(0) + QStringLiteral("unit") + QChar(0), 0},
        {"a write sets the key", [&](WinIni &w) { w.WritePrivateProfile(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"), QStringLiteral("20"), file); return read(QStringLiteral("POLLFREQUENCY")); },
         QStringLiteral("20|seconds|yes"), 0},
        {"a null value removes only that key", [&](WinIni &w) { w.WritePrivateProfile(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"), Null, file); return read(QStringLiteral("POLLFREQUENCY")); },
         QStringLiteral("d|seconds|yes"), 0},
        {"a null key removes the section", [&](WinIni &w) { w.WritePrivateProfile(QStringLiteral("pollfrequency"), Null, Null, file); return read(QStringLiteral("POLLFREQUENCY")); },
         QStringLiteral("d||yes"), 0},
        {"a write into a missing folder fails", [&](WinIni &w) { return QString::number(w.WritePrivateProfile(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"), unwritable)) + u'|' + read(QStringLiteral("POLLFREQUENCY")); },
         QStringLiteral("0|10|seconds|yes"), WinIni::WriteFailed},
        {"a value the format cannot hold fails", [&](WinIni &w) { return QString::number(w.WritePrivateProfile(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("two\nlines"), file)) + u'|' + readFile(file).left(15); },
         QStringLiteral("0|[POLLFREQUENCY]"), WinIni::WriteFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fixture.arg(long1500).toUtf8());
        f.close();
        WinIni::clearError();
        EXPECT_EQ(c.call(ini), c.expected);
        EXPECT_EQ(WinIni::errorNumber(), c.errorNumber);
    }
}

TEST(WinIni, WinIniLivesInTheProgramFolderAndTheErrorNumberPerThread)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("QOVA_HOME", home.path().toUtf8());
    WinIni ini;
    WinIni::clearError();
    EXPECT_TRUE(ini.WriteProfile(QStringLiteral("Windows"), QStringLiteral("Beep"), QStringLiteral("yes")));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("win.ini"))), QStringLiteral("[Windows]\r\nBeep=yes\r\n"));
    EXPECT_EQ(ini.GetProfileString(QStringLiteral("windows"), QStringLiteral("beep"), QString()), QStringLiteral("yes"));
    ini.FlushProfile();
    EXPECT_EQ(WinIni::errorNumber(), 0);

    // A failure on one thread is not seen on another; success clears nothing.
    // (win.ini is a file now, so nothing can be written below it.)
    qputenv("QOVA_HOME", home.filePath(QStringLiteral("win.ini/inside")).toUtf8());
    qint32 otherThread = -1;
    std::thread([&] {
        WinIni other;
        EXPECT_FALSE(other.WriteProfile(QStringLiteral("Windows"), QStringLiteral("Beep"), QStringLiteral("no")));
        otherThread = WinIni::errorNumber();
    }).join();
    EXPECT_EQ(otherThread, WinIni::WriteFailed);
    EXPECT_EQ(WinIni::errorNumber(), 0);
    EXPECT_FALSE(ini.WriteProfile(QStringLiteral("Windows"), QStringLiteral("Beep"), QStringLiteral("no")));
    qputenv("QOVA_HOME", home.path().toUtf8());
    EXPECT_TRUE(ini.WriteProfile(QStringLiteral("Windows"), QStringLiteral("Beep"), QStringLiteral("again")));
    EXPECT_EQ(WinIni::errorNumber(), WinIni::WriteFailed);
    qunsetenv("QOVA_HOME");
}
