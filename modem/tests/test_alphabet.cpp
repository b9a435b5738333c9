#include "modem/CHelper.h"
#include "modem/GSMAlphabets.h"

#include <gtest/gtest.h>

namespace {

TEST(GSMAlphabetsTest, CharacterToCode)
{
    const GSMAlphabets alphabet;
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("\u20AC"), QStringLiteral("27+101")},
        {QStringLiteral("\f"), QStringLiteral("27+10")},
        {QStringLiteral("["), QStringLiteral("27+60")},
        {QStringLiteral("\u00E7"), QStringLiteral("32")}, // small c cedilla goes out as a space
        {QStringLiteral("\u00C7"), QStringLiteral("9")},
        {QStringLiteral("\r"), QStringLiteral("13")},
        {QStringLiteral("\n"), QStringLiteral("10")},
        {QStringLiteral("\u0394"), QStringLiteral("16")},
        {QStringLiteral("@"), QStringLiteral("0")},
        {QStringLiteral("A"), QStringLiteral("65")},
        {QStringLiteral("a"), QStringLiteral("97")},
        {QStringLiteral("\u00E0"), QStringLiteral("127")},
        {QStringLiteral("\t"), QStringLiteral("32")},
        {QStringLiteral("`"), QStringLiteral("32")},
        {QStringLiteral("\u00E1"), QStringLiteral("32")},
        {QStringLiteral("\U0001F600"), QStringLiteral("32")},
        {QString(), QString()}, // trapped: empty argument
    };
    for (const auto &[character, code] : cases)
        EXPECT_EQ(alphabet.GSM_CharToDecimal(character), code) << character.toStdString();
}

TEST(GSMAlphabetsTest, CodeToCharacter)
{
    const GSMAlphabets alphabet;
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("27+101"), QStringLiteral("\u20AC")},
        {QStringLiteral("27+10"), QStringLiteral("\f")},
        {QStringLiteral("27+60"), QStringLiteral("[")},
        {QStringLiteral("27+5"), QStringLiteral(" ")},
        {QStringLiteral("27+27"), QStringLiteral(" ")},
        {QStringLiteral("65"), QStringLiteral("A")},
        {QStringLiteral("13"), QStringLiteral("\r")},
        {QStringLiteral("10"), QStringLiteral("\n")},
        {QStringLiteral("16"), QStringLiteral("\u0394")},
        {QStringLiteral("9"), QStringLiteral("\u00C7")},
        {QStringLiteral("0"), QStringLiteral("@")},
        {QStringLiteral("200"), QStringLiteral(" ")},
        {QStringLiteral("27"), QString()}, // the escape has no character
        {QString(), QString()},             // trapped
        {QStringLiteral("xyz"), QString()}, // trapped: not a number
    };
    for (const auto &[code, character] : cases)
        EXPECT_EQ(alphabet.GSM_DecimalToChar(code), character) << code.toStdString();
}

TEST(GSMAlphabetsTest, EveryEntryRoundTrips)
{
    const GSMAlphabets alphabet;
    int characters = 0;
    for (int n = 0; n < 128; ++n) {
        const QString code = QString::number(n);
        const QString c = alphabet.GSM_DecimalToChar(code);
        if (n == 27) {
            EXPECT_TRUE(c.isEmpty());
            continue;
        }
        ASSERT_FALSE(c.isEmpty()) << n;
        EXPECT_EQ(alphabet.GSM_CharToDecimal(c), code) << n;
        ++characters;
    }
    for (int n : {10, 20, 40, 41, 47, 60, 61, 62, 64, 101}) {
        const QString code = QStringLiteral("27+%1").arg(n);
        EXPECT_EQ(alphabet.GSM_CharToDecimal(alphabet.GSM_DecimalToChar(code)), code);
        ++characters;
    }
    EXPECT_EQ(characters + 1, GSMAlphabets::EntryCount);
}

TEST(GSMAlphabetsTest, SeptetCount)
{
    EXPECT_EQ(GSMAlphabets::septetCount(QStringLiteral("hello")), 5);
    EXPECT_EQ(GSMAlphabets::septetCount(QStringLiteral("a\u20ACb[")), 6);
    EXPECT_EQ(GSMAlphabets::septetCount(QStringLiteral("\U0001F600")), 1);
    EXPECT_EQ(GSMAlphabets::septetCount(QString()), 0);
}

TEST(TextToOctetTest, OneWindows1252OctetPerCharacter)
{
    struct Case {
        QString text;
        bool nullChar;
        QString hex;
    };
    const QList<Case> cases{
        {QStringLiteral("AB"), false, QStringLiteral("4142")},
        {QStringLiteral("AB"), true, QStringLiteral("414200")},
        {QStringLiteral("\u00E9"), false, QStringLiteral("E9")},
        {QString(), false, QString()},
        {QString(), true, QStringLiteral("00")},
        {QStringLiteral("\u20AC"), false, QStringLiteral("80")},
        {QStringLiteral("\u0416"), false, QStringLiteral("3F")}, // not in the table
        {QStringLiteral("~@"), false, QStringLiteral("7E40")},   // no GSM translation
    };
    for (const Case &c : cases)
        EXPECT_EQ(QOVAPDU::CHelper::TextToOctet(c.text, c.nullChar), c.hex) << c.text.toStdString();
}

} // namespace
