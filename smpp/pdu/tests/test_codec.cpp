#include "common/ErrorRecord.h"
#include "common/ESME.h"
#include "smpp/pdu/CHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

int errorNumberOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const ErrorException &e) {
        return e.record().number;
    }
    return 0;
}

} // namespace

TEST(CHelperTextToOctet, TextsWithAndWithoutTheDefaultAlphabet)
{
    struct Case { QString text; bool nullChar; bool gsm; const char *hex; };
    const Case cases[] = {
        {QString(), true, false, "00"},
        {QString(), false, false, ""},
        {QStringLiteral("Hi"), false, false, "4869"},
        {QStringLiteral("a~b"), false, true, "611B3D62"},
        {QStringLiteral("a~b"), false, false, "617E62"},
        {QStringLiteral("@"), false, true, "00"},
        {QStringLiteral("@"), false, false, "40"},
        {QStringLiteral("abc"), true, false, "61626300"},
        {QStringLiteral("{a}"), false, true, "1B28611B29"},
        {QStringLiteral("$_^|\\[]"), false, true, "02111B141B401B2F1B3C1B3E"},
        {QString::fromUtf8("\u20AC\u00E9"), false, false, "80E9"},   // Windows-1252 octets
        {QString::fromUtf8("\u0424"), false, false, "3F"},           // not in the table
        {QString::fromUtf8("\u00E9"), false, true, "E9"},            // no wider GSM mapping
    };
    for (const Case &c : cases)
        EXPECT_EQ(CHelper::TextToOctet(c.text, c.nullChar, c.gsm), QLatin1String(c.hex)) << c.hex;
}

TEST(CHelperTextToOctet, ByteTextLeavesAsItsOwnOctets)
{
    const QByteArray ucs2("\x00\x41\x00\x40\x04\x24", 6);
    EXPECT_EQ(CHelper::TextToOctet(ucs2, false), QStringLiteral("004100400424"));
    EXPECT_EQ(CHelper::TextToOctet(QByteArray("\x80\xFF", 2), true), QStringLiteral("80FF00"));
}

TEST(CHelperOctetToText, ByCoding)
{
    EXPECT_EQ(CHelper::OctetToText(QStringLiteral("48656C6C6F")), QStringLiteral("Hello"));
    EXPECT_EQ(CHelper::OctetToText(QStringLiteral("00480069"), 8), QStringLiteral("Hi"));
    EXPECT_EQ(CHelper::OctetToText(QString()), QString());
    EXPECT_EQ(CHelper::OctetToText(QStringLiteral("00")), QString(QChar(0))); // not "@"
    EXPECT_EQ(CHelper::OctetToText(QStringLiteral("80")), QString::fromUtf8("\u20AC"));
    EXPECT_EQ(CHelper::OctetToText(QStringLiteral("004841"), 8), QStringLiteral("HA"));
    EXPECT_EQ(errorNumberOf([] { CHelper::OctetToText(QStringLiteral("4G")); }), 13);
}

TEST(CHelperCutting, GetHexStringWithRemoval)
{
    struct Case { const char *in; const char *result; const char *rest; };
    const Case cases[] = {
        {"41420043", "4142", "43"},
        {"0041", "", "41"},
        {"4142", "", "4142"},
        {"A00B0043", "A00B", "43"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        QString m = QLatin1String(c.in);
        EXPECT_EQ(CHelper::GetHexString(m, true), QLatin1String(c.result)) << c.in;
        EXPECT_EQ(m, QLatin1String(c.rest)) << c.in;
    }
    QString keep = QStringLiteral("41420043");
    EXPECT_EQ(CHelper::GetHexString(keep, false), QStringLiteral("4142"));
    EXPECT_EQ(keep, QStringLiteral("41420043"));
}

TEST(CHelperCutting, GetHexIntegerAndShortMessage)
{
    QString pdu = QStringLiteral("0000001000000015");
    EXPECT_EQ(CHelper::GetHexInteger(pdu, 8, true), QStringLiteral("00000010"));
    EXPECT_EQ(pdu, QStringLiteral("00000015"));

    QString shortText = QStringLiteral("0102");
    EXPECT_EQ(CHelper::GetHexInteger(shortText, 8, false), QStringLiteral("0102"));
    EXPECT_EQ(errorNumberOf([&] { CHelper::GetHexInteger(shortText, 8, true); }), 5);
    EXPECT_EQ(shortText, QStringLiteral("0102"));

    QString sm = QStringLiteral("616263");
    EXPECT_EQ(CHelper::GetHexShortMessageString(sm, 2, true), QStringLiteral("6162"));
    EXPECT_EQ(sm, QStringLiteral("63"));
    EXPECT_EQ(errorNumberOf([&] { CHelper::GetHexShortMessageString(sm, 2, true); }), 5);
}

TEST(CHelperNumbers, HexToDecimal)
{
    struct Case { const char *hex; int32_t value; };
    const Case cases[] = {
        {"1F", 31}, {"80000004", -2147483644}, {"FFFFFFFF", -1},
        {"8000", 32768}, {"FFFF", 65535}, {"0", 0}, {"7fffffff", 2147483647},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CHelper::HexToDecimal(QLatin1String(c.hex)), c.value) << c.hex;

    EXPECT_EQ(errorNumberOf([] { CHelper::HexToDecimal(QString()); }), 13);
    EXPECT_EQ(errorNumberOf([] { CHelper::HexToDecimal(QStringLiteral("12X4")); }), 13);
    EXPECT_EQ(errorNumberOf([] { CHelper::HexToDecimal(QStringLiteral(" 1")); }), 13);
    EXPECT_EQ(errorNumberOf([] { CHelper::HexToDecimal(QStringLiteral("100000000")); }), 6);
}

TEST(CHelperNumbers, PadHexToLen)
{
    EXPECT_EQ(CHelper::PadHexToLen(QStringLiteral("1F"), 4), QStringLiteral("001F"));
    EXPECT_EQ(CHelper::PadHexToLen(QString(), 2), QStringLiteral("00"));
    EXPECT_EQ(CHelper::PadHexToLen(QStringLiteral(" 5 "), 2), QStringLiteral("05"));
    EXPECT_EQ(CHelper::PadHexToLen(QStringLiteral("   "), 3), QStringLiteral("000"));
    EXPECT_EQ(errorNumberOf([] { CHelper::PadHexToLen(QStringLiteral("123"), 2); }), 5);
    // An octet outside 0 to 255 is a too-long text for its two digits.
    EXPECT_EQ(errorNumberOf([] { CHelper::octetHex(256); }), 5);
    EXPECT_EQ(errorNumberOf([] { CHelper::octetHex(-1); }), 5);
    EXPECT_EQ(CHelper::octetHex(255), QStringLiteral("FF"));
}

TEST(CHelperRaw, EncodeAndDecode)
{
    const QByteArray octets("\x00\x0A\xFF", 3);
    EXPECT_EQ(CHelper::DecodeRaw(octets), QStringLiteral("000AFF"));
    EXPECT_EQ(CHelper::EncodeRaw(QStringLiteral("000AFF")), octets);
    EXPECT_EQ(CHelper::EncodeRaw(QStringLiteral("000aff")), octets);
    EXPECT_EQ(errorNumberOf([] { CHelper::EncodeRaw(QString()); }), 5);
    EXPECT_EQ(errorNumberOf([] { CHelper::EncodeRaw(QStringLiteral("ABC")); }), 5);
    EXPECT_EQ(errorNumberOf([] { CHelper::EncodeRaw(QStringLiteral("ZZ")); }), 13);
    EXPECT_EQ(errorNumberOf([] { CHelper::DecodeRaw(QByteArray()); }), 5);
}

TEST(CHelperUnicode, CreateUnicodeStringIsUtf16BigEndian)
{
    EXPECT_EQ(CHelper::CreateUnicodeString(QString::fromUtf8("\u20AC")), QByteArray("\x20\xAC", 2));
    EXPECT_EQ(CHelper::CreateUnicodeString(QStringLiteral("A")), QByteArray("\x00\x41", 2));
    // No "high octet 0" shortcut: é (U+00E9) stays 00 E9, Ф (U+0424) 04 24.
    EXPECT_EQ(CHelper::CreateUnicodeString(QString::fromUtf8("\u00E9\u0424")),
              QByteArray("\x00\xE9\x04\x24", 4));
    // A character outside the BMP gives both of its surrogates.
    EXPECT_EQ(CHelper::CreateUnicodeString(QString::fromUtf8("\U0001F600")),
              QByteArray("\xD8\x3D\xDE\x00", 4));
}

TEST(CHelperSequence, CountsAndWraps)
{
    CHelper helper;
    EXPECT_EQ(helper.GetSequenceNumber(), 1);
    EXPECT_EQ(helper.GetSequenceNumber(), 2);
    EXPECT_EQ(helper.GetSequenceNumber(), 3);

    CHelper other; // each object has its own counter
    EXPECT_EQ(other.GetSequenceNumber(), 1);

    struct NearTheLimit : CHelper {
        NearTheLimit() : CHelper(2147483645) {}
    } wrapping;
    EXPECT_EQ(wrapping.GetSequenceNumber(), 2147483646);
    EXPECT_EQ(wrapping.GetSequenceNumber(), 2147483647);
    EXPECT_EQ(wrapping.GetSequenceNumber(), 0);
    EXPECT_EQ(wrapping.GetSequenceNumber(), 1);
}

TEST(CHelperSequence, ThreadInstanceIsPerThread)
{
    CHelper &mine = CHelper::threadInstance();
    const int32_t before = mine.GetSequenceNumber();
    EXPECT_EQ(CHelper::threadInstance().GetSequenceNumber(), before + 1);
    int32_t first = 0;
    std::thread([&] { first = CHelper::threadInstance().GetSequenceNumber(); }).join();
    EXPECT_EQ(first, 1);
}

TEST(CHelperBits, DecimalToByteString)
{
    struct Case { const char *dec; const char *bits; };
    const Case cases[] = {
        {"64", "01000000"}, {"0", "00000000"}, {"255", "11111111"},
        {"4", "00000100"}, {"192", "11000000"}, {"12", "00001100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CHelper::DecimalToByteString(QLatin1String(c.dec)), QLatin1String(c.bits)) << c.dec;
    EXPECT_EQ(errorNumberOf([] { CHelper::DecimalToByteString(QStringLiteral("x")); }), 13);
}

TEST(CHelperDates, ToLocaleDateDropsTheTime)
{
    const QDateTime in(QDate(2024, 1, 31), QTime(17, 42));
    EXPECT_EQ(CHelper::ToLocaleDate(in), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
}

TEST(ErrorTexts, Table)
{
    struct Case { int32_t code; QString text; };
    const Case cases[] = {
        {0, QStringLiteral("No Error")},
        {255, QStringLiteral("Unknown Error")},
        {1001, QStringLiteral("Bind TimeOut")},
        {11, QStringLiteral("Invalid Dest Addr")},
        {88, QStringLiteral("Throttling error (ESME has exceeded allowed message limits)")},
        {192, QStringLiteral("Error in the optional part of the PDU Body.")},
        {1005, QStringLiteral("Network Error")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CHelper::GetErrMessage(c.code), c.text) << c.code;
    for (int32_t none : {9, 16, 18, 22, 50, 65, 104, 191, 253, 256, 1000, 1006, -1})
        EXPECT_TRUE(CHelper::GetErrMessage(none).isEmpty()) << none;
}

TEST(ErrorTexts, AllFiftyThreeCodesHaveTexts)
{
    int named = 0;
    for (int32_t code = -5; code <= 1100; ++code)
        named += esmeText(code).isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 53);
}

TEST(ErrorTexts, SubmitWithReplaceQuotes)
{
    const QString text = CHelper::GetErrMessage(int32_t(ESME::ESME_RINVSUBREP));
    EXPECT_EQ(text.size(), 87);
    EXPECT_EQ(text.count(QChar(0x2018)), 1);
    EXPECT_EQ(text.count(QChar(0x2019)), 1);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("Invalid \u2018submit with replace\u2019 request")));
}
