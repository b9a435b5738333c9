#include "common/Windows1252.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST(Windows1252, EveryByteRoundTripsThroughOneDistinctCharacter)
{
    const QByteArray bytes = allBytes();
    const QString text = Windows1252::toUnicode(bytes);
    ASSERT_EQ(text.size(), 256);

    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        EXPECT_TRUE(seen.insert(text[b].unicode()).second) << "byte " << b << " shares its character";
        EXPECT_EQ(Windows1252::byteFor(text[b]), b);
    }

    bool ok = false;
    EXPECT_EQ(Windows1252::fromUnicode(text, &ok), bytes);
    EXPECT_TRUE(ok);
}

TEST(Windows1252, HighHalfFollowsTheCodePage)
{
    // 0x80-0x9F as the code page assigns them; 0 marks the five unassigned
    // bytes, which keep the C1 control of their own number.
    const char16_t expected[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
    };
    int unassigned = 0;
    for (int i = 0; i < 32; ++i) {
        const int b = 0x80 + i;
        const char16_t want = expected[i] ? expected[i] : char16_t(b);
        unassigned += expected[i] == 0;
        EXPECT_EQ(Windows1252::toUnicode(QByteArray(1, char(b)))[0].unicode(), want) << "byte " << b;
    }
    EXPECT_EQ(unassigned, 5);

    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const QString c{QChar(char16_t(b))};
        bool ok = false;
        EXPECT_EQ(Windows1252::fromUnicode(c, &ok), QByteArray(1, char(b))) << "byte " << b;
        EXPECT_TRUE(ok);
    }
}

TEST(Windows1252, LowAndLatin1HalvesAreIdentity)
{
    const QString text = Windows1252::toUnicode(allBytes());
    for (int b = 0; b < 256; ++b) {
        if (b >= 0x80 && b <= 0x9F)
            continue;
        EXPECT_EQ(text[b].unicode(), char16_t(b)) << "byte " << b;
    }
    // An embedded NUL is a byte like any other.
    EXPECT_EQ(Windows1252::toUnicode(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

TEST(Windows1252, CharactersOutsideTheTableBecomeQuestionMarks)
{
    struct Case {
        const char *label;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        // C1 controls whose byte the code page gives to another character
        {"U+0080", QString(QChar(0x0080)), "?"},
        {"U+0098", QString(QChar(0x0098)), "?"},
        {"U+009F", QString(QChar(0x009F)), "?"},
        {"U+0100", QString(QChar(0x0100)), "?"},
        {"U+20AD", QString(QChar(0x20AD)), "?"},
        {"CJK between text", QStringLiteral(u"a\u4E2Db"), "a?b"},
        // one '?' per UTF-16 unit of a character beyond the BMP
        {"emoji", QStringLiteral(u"x\U0001F600"), "x??"},
    };
    for (const Case &c : cases) {
        bool ok = true;
        EXPECT_EQ(Windows1252::fromUnicode(c.text, &ok), c.bytes) << c.label;
        EXPECT_FALSE(ok) << c.label;
        for (qsizetype i = 0; i < c.text.size(); ++i) {
            if (c.bytes[i] == '?') {
                EXPECT_EQ(Windows1252::byteFor(c.text[i]), -1) << c.label << " at " << i;
            }
        }
    }

    // ok is set again on every call, and may be left out.
    bool ok = false;
    EXPECT_EQ(Windows1252::fromUnicode(QStringLiteral(u"\u20ACx"), &ok), QByteArray("\x80x"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Windows1252::fromUnicode(QStringLiteral(u"\u0100")), QByteArray("?"));
    EXPECT_TRUE(Windows1252::fromUnicode(QString(), &ok).isEmpty());
    EXPECT_TRUE(ok);
}
