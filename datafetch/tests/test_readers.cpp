#include "datafetch/CFetchText.h"
#include "datafetch/JobReaders.h"
#include "datafetch/WildcardMatcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace JobReaders;

TEST(JobReaders, IsValidTime)
{
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"23:59:59", true}, {"00:00:00", true}, {"7:5:0", true}, {"10:30abc:00", true},
        {"24:00:00", false}, {"10:60:00", false}, {"10:00:60", false}, {"10:30", false},
        {"", false}, {"1:2:3:4", false}, {"-1:00:00", false}, {"x:y:z", true}, // parts without numbers count 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidTime(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(JobReaders, TimeFormatting)
{
    EXPECT_EQ(formatTime(QStringLiteral("7:05")), QStringLiteral("07:05:00"));
    EXPECT_EQ(formatTime(QStringLiteral("7:05:00")), QStringLiteral("07:05:00"));
    EXPECT_EQ(formatTime(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(timeText(QTime(9, 8, 7)), QStringLiteral("09:08:07"));
    EXPECT_EQ(timeText(QDateTime(QDate(2024, 1, 2), QTime(23, 0, 1))), QStringLiteral("23:00:01"));
    EXPECT_EQ(timeText(QStringLiteral(" 7:05 ")), QStringLiteral("7:05"));
}

TEST(JobReaders, FormatCompactDateTime)
{
    EXPECT_EQ(FormatCompactDateTime(QStringLiteral("20240131235959")), QStringLiteral("2024/01/31 23:59:59"));
    EXPECT_EQ(FormatCompactDateTime(QStringLiteral("20240230000000")), QStringLiteral("2024/02/30 00:00:00"));
    for (const char *bad : {"2024013123595", "2024013123595x", "202401312359590", "", " 2024013123595", "+2024013123595"})
        EXPECT_EQ(FormatCompactDateTime(QString::fromLatin1(bad)), QString()) << bad;
}

TEST(JobReaders, WholeNumbersAndNulls)
{
    EXPECT_TRUE(isWholeNumberInRange(QStringLiteral("255"), 0, 255));
    EXPECT_TRUE(isWholeNumberInRange(QStringLiteral(" 0 "), 0, 255));
    for (const char *bad : {"256", "-1", "1.5", "1e3", "", "x", "0x1"})
        EXPECT_FALSE(isWholeNumberInRange(QString::fromLatin1(bad), 0, 255)) << bad;
    EXPECT_EQ(NullToDefault(QVariant(QMetaType::fromType<QString>()), QStringLiteral("0")).toString(), QStringLiteral("0"));
    EXPECT_EQ(NullToDefault(QStringLiteral(""), QStringLiteral("0")).toString(), QString());
    EXPECT_EQ(NullToDefault(7, QStringLiteral("0")).toInt(), 7);
}

TEST(WildcardMatcher, WindowsPatterns)
{
    struct Case {
        const char *pattern;
        const char *name;
        bool matches;
    };
    const Case cases[] = {
        {"*.txt", "A.TXT", true},   {"*.txt", "a.txt.tmp", false}, {"*.txt", "txt", false},
        {"*.*", "README", true},    {"*.*", "a.b.c", true},        {"*.*", ".hidden", true},
        {"*.msg", "x.msg", true},   {"*.msg", "x.msgs", false},    {"", "a.txt", false},
        {"a?.txt", "ab.txt", true}, {"a?.txt", "a.txt", false},    {"*.t+t", "a.t+t", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WildcardMatcher(QString::fromLatin1(c.pattern)).matches(QString::fromLatin1(c.name)), c.matches)
            << c.pattern << " " << c.name;
}

TEST(WildcardMatcher, ListsRegularFilesSortedByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"b.txt", "A.txt", "a.txt", "c.dat", ".qova-writetest-abc"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.txt")));
    EXPECT_EQ(WildcardMatcher(QStringLiteral("*.txt")).matchingFiles(dir.path()),
              QStringList({"A.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(WildcardMatcher(QStringLiteral("*.*")).matchingFiles(dir.path(), QStringLiteral(".qova-writetest-")),
              QStringList({"A.txt", "a.txt", "b.txt", "c.dat"}));
    EXPECT_EQ(CFetchText::GetFileCount(dir.path(), QStringLiteral("*.*")), 4);
    EXPECT_EQ(CFetchText::GetFileCount(dir.path(), QString()), 0);
}

TEST(CFetchText, StripNulls)
{
    QString s = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    EXPECT_EQ(CFetchText::StripNulls(s), QStringLiteral("ab"));
    EXPECT_EQ(s, QStringLiteral("ab"));
    QString plain = QStringLiteral("abc");
    EXPECT_EQ(CFetchText::StripNulls(plain), QStringLiteral("abc"));
}
