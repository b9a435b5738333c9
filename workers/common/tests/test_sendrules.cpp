#include "workers/common/SendRules.h"

#include "modem/GSMAlphabets.h"

#include <gtest/gtest.h>

namespace {

const QString Euro = QStringLiteral("\u20AC");
QString as(int n) { return QString(n, QLatin1Char('a')); }

TEST(SendRulesNumber, KeepsDigitsOnlyAfterTrimAndPlus)
{
    struct Case {
        QString input;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral(" +15551234567 "), QStringLiteral("15551234567")},
        {QStringLiteral("++49+170"), QStringLiteral("49170")},
        {QString(20, QLatin1Char('9')), QString(20, QLatin1Char('9'))},
        {QStringLiteral("555-1234"), std::nullopt},
        {QStringLiteral("12.5"), std::nullopt},
        {QStringLiteral("-12"), std::nullopt},
        {QStringLiteral("1E5"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
        {QString(21, QLatin1Char('9')), std::nullopt},
        {QStringLiteral("555 1234"), std::nullopt},
        {QStringLiteral("\u0661\u0662\u0663"), std::nullopt},   // Arabic-Indic digits
        {QStringLiteral("\uFF11\uFF12"), std::nullopt},         // full-width digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(SendRules::cleanNumber(c.input), c.expected);
    }
}

TEST(SendRulesCoding, FlashComesBeforeUnicode)
{
    EXPECT_EQ(SendRules::dataCoding(true, false), DataCodingTypes::GSMFlashSMS);
    EXPECT_EQ(SendRules::dataCoding(true, true), DataCodingTypes::GSMFlashSMS);
    EXPECT_EQ(SendRules::dataCoding(false, true), DataCodingTypes::UCS2);
    EXPECT_EQ(SendRules::dataCoding(false, false), DataCodingTypes::SMSCDefaultAlphabet);
}

TEST(SendRulesSplit, SeptetAndOctetBudgets)
{
    const QString cyr70 = QString(70, QChar(0x0416));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char *name;
        QString text;
        DataCodingTypes coding;
        int limit;
        QStringList parts;
    };
    const auto seven = DataCodingTypes::SMSCDefaultAlphabet;
    const auto ucs2 = DataCodingTypes::UCS2;
    const Case cases[] = {
        {"160 septets unsplit", as(160), seven, 160, {as(160)}},
        {"161 septets: 153 + 8", as(161), seven, 160, {as(153), as(8)}},
        {"euro at the front", Euro + as(159), seven, 160, {Euro + as(151), as(8)}},
        {"euro never parted from its escape", as(152) + Euro + as(10), seven, 160, {as(152), Euro + as(10)}},
        {"euro counted twice at the limit", Euro + as(158), seven, 160, {Euro + as(158)}},
        {"account limit 100", as(101), seven, 100, {as(93), as(8)}},
        {"70 UCS-2 units unsplit", cyr70, ucs2, 160, {cyr70}},
        {"71 units: 67 + 4", cyr70 + QChar(0x0416), ucs2, 160, {cyr70.left(67), cyr70.mid(67) + QChar(0x0416)}},
        {"flash with UNICODE 0 takes UCS-2 limits", as(71), DataCodingTypes::GSMFlashSMS, 160, {as(67), as(4)}},
        {"surrogate pair kept whole at a cut", as(66) + emoji + as(10), ucs2, 160, {as(66), emoji + as(10)}},
        {"emoji unsplit in 7-bit counts 1", as(159) + emoji, seven, 160, {as(159) + emoji}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SendRules::Split s = SendRules::split(c.text, c.coding, c.limit);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.parts, c.parts);
        EXPECT_EQ(s.parts.join(QString()), c.text);
    }
}

TEST(SendRulesSplit, PartLengthBelowOneFails)
{
    for (int limit : {7, 5, 0, -3}) {
        SCOPED_TRACE(limit);
        const SendRules::Split s = SendRules::split(as(20), DataCodingTypes::SMSCDefaultAlphabet, limit);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.parts.isEmpty());
        EXPECT_FALSE(s.error.isEmpty());
    }
    // 8 leaves one septet a part
    const SendRules::Split one = SendRules::split(as(9), DataCodingTypes::SMSCDefaultAlphabet, 8);
    EXPECT_TRUE(one.ok);
    EXPECT_EQ(one.parts.size(), 9);
}

TEST(SendRulesSplit, SeptetCountIsTheAlphabetsOwn)
{
    // Extension characters, CR and LF, characters outside the table, a
    // surrogate pair and lone surrogates; asked twice (the second from the
    // kept widths).
    const QString texts[] = {
        QString(), as(3), Euro + QStringLiteral("[]{}|~^\\"), QStringLiteral("a\r\nb"),
        QStringLiteral("\u0416\u00E9\u00E8\u0394"), QString::fromUcs4(U"x\U0001F600y"),
        QString(QChar(0xD83D)) + QStringLiteral("z"), QStringLiteral("z") + QChar(0xDE00), QStringLiteral("@$\u00A3\u00A5"),
    };
    for (int round = 0; round < 2; ++round)
        for (const QString &t : texts) {
            SCOPED_TRACE(t.toStdString());
            EXPECT_EQ(SendRules::encodedLength(t, DataCodingTypes::SMSCDefaultAlphabet), GSMAlphabets::septetCount(t));
        }
}

} // namespace
