#include "util/TextReaders.h"
#include "util/clsUtility.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HelpersTest, Padl)
{
    const clsUtility util;
    const struct {
        QString expression;
        qint32 length;
        QString pad;
        QString expected;
    } cases[] = {
        {"7", 3, "0", "007"},     {"1234", 3, "0", "1234"}, {"123", 3, "0", "123"},
        {"", 2, "0", "00"},       {"x", 4, "ab", "aaax"},   {"42", 8, "0", "00000042"},
        {"long", -1, "", "long"}, {"ok", 2, "", "ok"}, // no padding needed: the pad is not used
    };
    for (const auto &c : cases)
        EXPECT_EQ(util.Padl(c.expression, c.length, c.pad), c.expected) << c.expression.toStdString();

    try {
        util.Padl("7", 3, QString());
        FAIL() << "an empty pad character must fail when padding is needed";
    } catch (const ErrorException &e) {
        EXPECT_EQ(e.record().number, clsUtility::InvalidArgument);
        EXPECT_FALSE(e.record().description.isEmpty());
    }
}

TEST(HelpersTest, NumericKeysWithoutAGuiApplication)
{
    const clsUtility util;
    for (int key = -1; key < 300; ++key) {
        const bool passes = key == 3 || key == 8 || key == 9 || key == 24 || (key >= 48 && key <= 57);
        EXPECT_EQ(util.Numeric(qint16(key)), passes) << key;
        EXPECT_EQ(util.Numeric(qint16(key), false), passes || key == 46) << key;
    }
    // The paste key needs a clipboard, which only a GUI application has.
    EXPECT_FALSE(util.Numeric(22, false));
}

TEST(HelpersTest, NumericPasteRule)
{
    const struct {
        QString text;
        bool blockDecimals;
        bool withDecimals;
    } cases[] = {
        {"0", true, true},      {"-5", false, false},  {"2.5", false, true},  {" 12 ", true, true},
        {"1,000", false, false}, {"1e3", false, false}, {"", false, false},    {"+3", false, true},
        {".5", false, true},    {"-0", false, true},   {"0x1F", false, false}, {"\t1", false, false},
        {QStringLiteral("\u0663"), false, false}, // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto &c : cases) {
        EXPECT_EQ(clsUtility::NumericPasteAllowed(c.text, true), c.blockDecimals) << c.text.toStdString();
        EXPECT_EQ(clsUtility::NumericPasteAllowed(c.text, false), c.withDecimals) << c.text.toStdString();
    }
}

TEST(HelpersTest, ValidateEmail)
{
    const clsUtility util;
    for (const QString good : {"a@b.c", "john.smith@example.com", "a@b.c.d.e", "first.last@sub.example.org"})
        EXPECT_TRUE(util.ValidateEmail(good)) << good.toStdString();
    for (const QString bad : {"", "a@b", "@b.c", "a@b.", "a@@b.c", "a@b@c.d", "a..b@c.d", "a@b..c",
                              "a@.b.c", "a.@b.c", "abc.def", ".@"})
        EXPECT_FALSE(util.ValidateEmail(bad)) << bad.toStdString();
}

TEST(HelpersTest, ToLocaleDateAndDebugMode)
{
    const clsUtility util;
    const QDateTime evening(QDate(2024, 1, 31), QTime(17, 42, 13));
    EXPECT_EQ(util.ToLocaleDate(evening), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
    EXPECT_THROW(util.ToLocaleDate(QDateTime()), ErrorException);
    EXPECT_FALSE(util.IsDebugMode());
}

TEST(HelpersTest, ReadsAsNumber)
{
    const struct {
        QString text;
        bool withExponent;
        bool withoutExponent;
    } cases[] = {
        {" 12 ", true, true}, {"-1.5", true, true}, {".5", true, true},   {"5.", true, true},
        {"+7", true, true},   {"1e3", true, false}, {"1E-3", true, false}, {"1e", false, false},
        {"1,5", false, false}, {"", false, false},  {"+", false, false},  {".", false, false},
        {"0x1F", false, false}, {"1 2", false, false}, {"\t1", false, false}, {"$5", false, false},
        {"1.000.000", false, false}, {"--1", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TextReaders::readsAsNumber(c.text, true), c.withExponent) << c.text.toStdString();
        EXPECT_EQ(TextReaders::readsAsNumber(c.text, false), c.withoutExponent) << c.text.toStdString();
    }
}

TEST(HelpersTest, ValLeadingRoundHalfEvenTrimBlanks)
{
    const struct {
        QString text;
        double value;
    } leading[] = {{"7.6x", 7.6}, {"  -12abc", -12}, {"abc", 0}, {"", 0}, {"1e3 items", 1000},
                   {"2e", 2},     {".5.5", 0.5},     {"+", 0},   {"1,5", 1}};
    for (const auto &c : leading)
        EXPECT_DOUBLE_EQ(TextReaders::valLeading(c.text), c.value) << c.text.toStdString();

    const struct {
        double value;
        int decimals;
        double rounded;
    } rounding[] = {{0.5, 0, 0}, {1.5, 0, 2}, {2.5, 0, 2}, {-0.5, 0, 0}, {-1.5, 0, -2},
                    {2.6, 0, 3}, {0.125, 2, 0.12}, {0.375, 2, 0.38}};
    for (const auto &c : rounding)
        EXPECT_DOUBLE_EQ(TextReaders::roundHalfEven(c.value, c.decimals), c.rounded) << c.value;

    EXPECT_EQ(TextReaders::trimBlanks("  a b  "), QStringLiteral("a b"));
    EXPECT_EQ(TextReaders::trimBlanks("\t a \n"), QStringLiteral("\t a \n"));
    EXPECT_EQ(TextReaders::trimBlanks("   "), QString());
}

TEST(TextReadersTest, DateForms)
{
    struct Case {
        QVariant value;
        QDate expected; // invalid: not a date
    };
    const Case cases[] = {
        {QStringLiteral("2024-01-31"), QDate(2024, 1, 31)},
        {QStringLiteral("2024/01/31"), QDate(2024, 1, 31)},
        {QStringLiteral("2024-01-31T10:20:30"), QDate(2024, 1, 31)},
        {QStringLiteral("2024-01-31 7:05"), QDate(2024, 1, 31)},
        {QStringLiteral("31/1/2024"), QDate(2024, 1, 31)},
        {QStringLiteral("5-3-2024 23:59:59"), QDate(2024, 3, 5)},
        {QStringLiteral("05.03.2024"), QDate(2024, 3, 5)},
        {QStringLiteral(" 2024-02-29 "), QDate(2024, 2, 29)},
        {QDate(2023, 12, 1), QDate(2023, 12, 1)},
        {QDateTime(QDate(2023, 12, 1), QTime(13, 0)), QDate(2023, 12, 1)},
        {QStringLiteral("2024-02-30"), QDate()},
        {QStringLiteral("30/2/2024"), QDate()},
        {QStringLiteral("2023-02-29"), QDate()},
        {QStringLiteral("2024-1-31"), QDate()},
        {QStringLiteral("2024-01/31"), QDate()},
        {QStringLiteral("1/31/2024"), QDate()},
        {QStringLiteral("2024-01-31 24:00"), QDate()},
        {QStringLiteral("2024-01-31T"), QDate()},
        {QStringLiteral("20240131"), QDate()},
        {QStringLiteral("Jan 31 2024"), QDate()},
        {QStringLiteral(""), QDate()},
        {QVariant(QMetaType::fromType<QDate>()), QDate()},
        {45000, QDate()},
    };
    for (const Case &c : cases) {
        const std::optional<QDate> got = TextReaders::readDate(c.value);
        if (c.expected.isValid()) {
            ASSERT_TRUE(got.has_value()) << c.value.toString().toStdString();
            EXPECT_EQ(*got, c.expected) << c.value.toString().toStdString();
        } else {
            EXPECT_FALSE(got.has_value()) << c.value.toString().toStdString();
        }
    }
}

} // namespace
